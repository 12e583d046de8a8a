#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// Available bytes on the file system of a path; nothing when they cannot be found out.
using RuntimeDiskSpaceProbe = std::function<QCoro::Task<std::optional<qint64>>(QString path)>;

// Asks `df -Pk` (the fourth field of its last line, in 1024-byte blocks).
QCoro::Task<std::optional<qint64>> defaultRuntimeDiskSpaceProbe(QString path);

// The available bytes in `df -Pk` output; nothing when it does not have them.
std::optional<qint64> parseDfAvailableBytes(const QString &output);
