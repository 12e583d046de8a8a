#pragma once

#include <QString>

// Whether text names a repository on the Hugging Face Hub where the screen uploads or
// downloads: trimmed and split at "/", blank parts dropped, exactly "owner/name" is left,
// the owner is not "local" in any letter case (a local project id like
// "local/soarm101-first-experience" lives only on this computer), and each part, as
// typed, starts with an ASCII letter or digit followed by letters, digits, ".", "_" or "-".
bool isLeRobotRemoteHubRepositoryId(const QString &text);
