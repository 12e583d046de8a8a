#pragma once

#include <QString>

// Whether text (trimmed) is a Hugging Face Hub repository id: "owner/name", each part
// starting with an ASCII letter or digit, then letters, digits, ".", "_" or "-".
bool isLeRobotHubRepositoryId(const QString &text);
