#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <atomic>
#include <memory>
#include <optional>

// The SHA-256 of a file as lower-case hex, read in pieces on a worker thread so a large
// archive never stalls the event loop. Gives nothing when `cancelled` is set before a
// piece; throws FileSystemException when the file cannot be read.
QCoro::Task<std::optional<QString>> fileSha256OnWorker(QString path,
                                                       std::shared_ptr<const std::atomic_bool> cancelled = {});

// The SHA-256 of bytes already in memory (a downloaded image of several megabytes), as
// lower-case hex, worked out on a worker thread for the same reason.
QCoro::Task<QString> bytesSha256OnWorker(QByteArray bytes);
