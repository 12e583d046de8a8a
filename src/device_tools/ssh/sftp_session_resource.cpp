#include "device_tools/ssh/sftp_session_resource.h"

#include "device_tools/ssh/ssh_messages.h"

#include <algorithm>
#include <fcntl.h>

namespace {
// OpenSSH kills the SFTP session on a single large write; 64 KiB pieces are safe.
constexpr int kWritePiece = 64 * 1024;
constexpr uint32_t kReadPiece = 64 * 1024;
// Read requests kept in flight: enough to fill a fast link, little memory.
constexpr size_t kReadAhead = 16;
// Pieces handed over per readNext(), so the UI thread sees fewer, larger chunks.
constexpr int kPiecesPerChunk = 4;

QString describeSftpError(int code)
{
    switch (code) {
    case SSH_FX_EOF:
        return QStringLiteral("end of file");
    case SSH_FX_NO_SUCH_FILE:
        return QStringLiteral("No such file");
    case SSH_FX_PERMISSION_DENIED:
        return QStringLiteral("Permission denied");
    case SSH_FX_FAILURE:
        return QStringLiteral("Failure");
    case SSH_FX_BAD_MESSAGE:
        return QStringLiteral("Bad message");
    case SSH_FX_NO_CONNECTION:
        return QStringLiteral("No connection");
    case SSH_FX_CONNECTION_LOST:
        return QStringLiteral("Connection lost");
    case SSH_FX_OP_UNSUPPORTED:
        return QStringLiteral("Operation unsupported");
    case SSH_FX_FILE_ALREADY_EXISTS:
        return QStringLiteral("File already exists");
    default:
        return QStringLiteral("SFTP error %1").arg(code);
    }
}
} // namespace

SftpSessionResource::SftpSessionResource(sftp_session sftp) : sftp_(sftp), writes_(sftp) {}

SftpSessionResource::~SftpSessionResource()
{
    if (sftp_)
        sftp_free(sftp_);
}

std::shared_ptr<SftpSessionResource> SftpSessionResource::open(SshWorker &worker)
{
    ssh_session session = worker.session();
    sftp_session sftp = sftp_new(session);
    if (!sftp)
        throw SshLibraryFailure(SshMessages::channelOpenFailureCause(worker.lastError()));
    if (sftp_init(sftp) != SSH_OK) {
        const QString text = SshMessages::sftpStartFailureCause(worker.lastError());
        sftp_free(sftp);
        throw SshLibraryFailure(text);
    }
    return std::shared_ptr<SftpSessionResource>(new SftpSessionResource(sftp));
}

sftp_session SftpSessionResource::sftp()
{
    if (!sftp_)
        throw SshLibraryFailure(QStringLiteral("SFTP session is closed"));
    writes_.settle();
    return sftp_;
}

QString SftpSessionResource::failureText() const
{
    if (!sftp_)
        return QStringLiteral("SFTP session is closed");
    const int code = sftp_get_error(sftp_);
    const QString library = QString::fromUtf8(ssh_get_error(sftp_->session));
    if (code == SSH_FX_OK)
        return library;
    const QString described = describeSftpError(code);
    return library.isEmpty() || library.contains(described, Qt::CaseInsensitive)
               ? (library.isEmpty() ? described : library)
               : described + QStringLiteral(": ") + library;
}

SftpSessionResource::OpenFile &SftpSessionResource::file(quint64 fileId)
{
    const auto found = files_.find(fileId);
    if (found == files_.end())
        throw SshLibraryFailure(QStringLiteral("file is closed"));
    return found->second;
}

std::pair<quint64, qint64> SftpSessionResource::openForReading(const QByteArray &path)
{
    sftp_file handle = sftp_open(sftp(), path.constData(), O_RDONLY, 0);
    if (!handle)
        throw SshLibraryFailure(failureText());
    qint64 size = 0;
    if (sftp_attributes attributes = sftp_fstat(handle)) {
        if (attributes->flags & SSH_FILEXFER_ATTR_SIZE)
            size = qint64(attributes->size);
        sftp_attributes_free(attributes);
    } else {
        const QString text = failureText();
        sftp_close(handle);
        throw SshLibraryFailure(text);
    }
    const quint64 id = nextFileId_++;
    files_.emplace(id, OpenFile{handle, {}, false});
    return {id, size};
}

QByteArray SftpSessionResource::readNext(quint64 fileId)
{
    OpenFile &open = file(fileId);
    writes_.settle();
    QByteArray chunk;
    for (int piece = 0; piece < kPiecesPerChunk && !open.endReached; ++piece) {
        while (open.pendingReads.size() < kReadAhead) {
            const int request = sftp_async_read_begin(open.file, kReadPiece);
            if (request < 0)
                throw SshLibraryFailure(failureText());
            open.pendingReads.push_back(request);
        }
        const int request = open.pendingReads.front();
        open.pendingReads.pop_front();
        const qsizetype start = chunk.size();
        chunk.resize(start + kReadPiece);
        const int count = sftp_async_read(open.file, chunk.data() + start, kReadPiece, uint32_t(request));
        if (count < 0) {
            chunk.resize(start);
            throw SshLibraryFailure(failureText());
        }
        chunk.resize(start + count);
        if (count == 0)
            open.endReached = true;
        else if (uint32_t(count) < kReadPiece)
            // A short read is the file's end (the requests after it only see the end).
            open.endReached = true;
    }
    if (open.endReached)
        drain(open);
    return chunk;
}

void SftpSessionResource::drain(OpenFile &open)
{
    // Answers to read-ahead requests must be taken, or they stay queued in the session.
    char scratch[kReadPiece];
    while (!open.pendingReads.empty()) {
        const int request = open.pendingReads.front();
        open.pendingReads.pop_front();
        if (sftp_async_read(open.file, scratch, kReadPiece, uint32_t(request)) < 0 &&
            sftp_get_error(sftp_) == SSH_FX_OK)
            break; // the connection itself failed; nothing more will arrive
    }
}

quint64 SftpSessionResource::openForWriting(const QByteArray &path)
{
    sftp_file handle = sftp_open(sftp(), path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (!handle)
        throw SshLibraryFailure(failureText());
    const quint64 id = nextFileId_++;
    files_.emplace(id, OpenFile{handle, {}, false});
    return id;
}

bool SftpSessionResource::anyReadAhead() const
{
    return std::any_of(files_.begin(), files_.end(), [](const auto &entry) { return !entry.second.pendingReads.empty(); });
}

void SftpSessionResource::throwIfRefused(quint64 fileId)
{
    const auto refusal = writes_.takeRefusal(fileId);
    if (!refusal)
        return;
    const QString described = describeSftpError(refusal->code);
    throw SshLibraryFailure(refusal->message.isEmpty() || refusal->message.contains(described, Qt::CaseInsensitive)
                                ? described
                                : described + QStringLiteral(": ") + refusal->message);
}

void SftpSessionResource::write(quint64 fileId, const QByteArray &bytes)
{
    OpenFile &open = file(fileId);
    throwIfRefused(fileId);
    // Read-ahead of a download on this session is the library's to answer: the
    // pipeline would read its answers. Writes then wait for each answer instead.
    if (!anyReadAhead()) {
        writes_.write(fileId, open.file, bytes.constData(), bytes.size());
        throwIfRefused(fileId);
        return;
    }
    writes_.settle();
    throwIfRefused(fileId);
    qsizetype offset = 0;
    while (offset < bytes.size()) {
        const qsizetype length = std::min<qsizetype>(kWritePiece, bytes.size() - offset);
        const ssize_t written = sftp_write(open.file, bytes.constData() + offset, size_t(length));
        if (written < 0)
            throw SshLibraryFailure(failureText());
        offset += written;
    }
}

void SftpSessionResource::finishWriting(quint64 fileId)
{
    file(fileId);
    writes_.settle();
    throwIfRefused(fileId);
}

void SftpSessionResource::closeFile(quint64 fileId)
{
    const auto found = files_.find(fileId);
    if (found == files_.end())
        return;
    // The file's writes are answered before it closes; a refusal no longer matters.
    writes_.settle();
    writes_.takeRefusal(fileId);
    OpenFile open = std::move(found->second);
    files_.erase(found);
    drain(open);
    sftp_close(open.file);
}

void SftpSessionResource::release(bool sessionAlive)
{
    if (!sftp_)
        return;
    if (sessionAlive) {
        try {
            writes_.settle();
        } catch (const SshLibraryFailure &) {
            sessionAlive = false; // the channel failed: nothing more to close on it
        }
    }
    for (auto &[id, open] : files_) {
        if (sessionAlive) {
            drain(open);
            sftp_close(open.file);
        }
    }
    files_.clear();
    sftp_free(sftp_);
    sftp_ = nullptr;
}
