#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <atomic>
#include <memory>

// The SHA-256 of a file as lower-case hex, read in pieces on a worker thread. Throws
// RuntimeInstallCancelled when `cancelled` is set before a piece, FileSystemException
// when the file cannot be read.
QCoro::Task<QString> runtimeFileSha256(QString path, std::shared_ptr<const std::atomic_bool> cancelled);
