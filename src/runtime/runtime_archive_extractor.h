#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <atomic>
#include <functional>
#include <memory>

// Unpacks a runtime archive into a folder; throws RuntimeInstallException with the
// user message, or RuntimeInstallCancelled when `cancelled` was set meanwhile.
using RuntimeArchiveExtractor = std::function<QCoro::Task<>(QString archivePath, QString destination,
                                                            std::shared_ptr<const std::atomic_bool> cancelled)>;

// The ZIP extractor, on a worker thread. Every entry is checked before anything is
// written: no path outside the destination, no link that leads outside it or is
// crossed by another entry's path or link text, no duplicate names, no hard links or
// special files. Folders and files are written first, symbolic links last; files keep
// only their nine permission bits. Afterwards every entry is checked on disk.
QCoro::Task<> defaultExtractArchive(QString archivePath, QString destination,
                                    std::shared_ptr<const std::atomic_bool> cancelled);
