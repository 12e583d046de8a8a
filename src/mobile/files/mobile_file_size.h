#pragma once

#include <QString>

// A byte count as the phone shows it: "1023 B", "1.0 KB", "1.5 MB", "2.0 GB" (one
// decimal from a kibibyte on).
QString formatFileSize(qint64 bytes);
