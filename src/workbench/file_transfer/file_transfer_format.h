#pragma once

#include "workbench/file_transfer/file_entry.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The texts the file transfer shows for sizes, types and dates.
namespace FileTransferFormat {

// "512 B", "1.5 KB", "10 KB", "1.0 MB" ... up to "TB".
QString bytes(qint64 count);
// "文件夹", "文件" for a name without an extension, else the extension in lower case.
QString type(const FileEntry &entry);
// "2024年03月05日" in the time's own zone; "--" without a time.
QString date(const std::optional<QDateTime> &time);

} // namespace FileTransferFormat
