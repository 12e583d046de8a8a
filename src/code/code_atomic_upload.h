#pragma once

#include "device_tools/ssh/ssh_connection.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>

// Every write of file contents to the device: the bytes go to the sibling
// "<path>.orvexdeck-<microseconds>.tmp", which then replaces the target by a rename. When
// the device refuses to rename onto an existing file, the target is first renamed to
// "….bak" and that backup removed once the new file is in place (or put back when it is
// not). A symbolic link is written through (its target file is replaced, the link stays)
// and the replaced file's permission bits are kept. The temporary file never outlives
// the call when the device lets it be deleted.
namespace CodeAtomicUpload {
QCoro::Task<> uploadStream(std::shared_ptr<SftpConnection> sftp, QString path, SshChunkSource chunks, qint64 size);
QCoro::Task<> writeFile(std::shared_ptr<SftpConnection> sftp, QString path, QByteArray bytes);
// A source giving bytes as one chunk.
SshChunkSource singleChunk(QByteArray bytes);
} // namespace CodeAtomicUpload
