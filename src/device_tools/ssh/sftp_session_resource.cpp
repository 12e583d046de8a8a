#include "device_tools/ssh/sftp_session_resource.h"

#include "device_tools/ssh/ssh_messages.h"

#include <fcntl.h>

namespace {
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
    // A channel the device closed answers nothing more; say so rather than try.
    if (sftp_->channel && (ssh_channel_is_closed(sftp_->channel) || ssh_channel_is_eof(sftp_->channel)))
        throw SftpChannelClosedFailure();
    writes_.settle();
    answerAllReads();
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
    files_.emplace(id, OpenFile{handle});
    return {id, size};
}

QByteArray SftpSessionResource::readNext(quint64 fileId)
{
    OpenFile &open = file(fileId);
    writes_.settle();
    QByteArray chunk;
    for (int piece = 0; piece < kPiecesPerChunk && !open.endReached; ++piece) {
        while (open.reads.size() < kReadAhead) {
            const int request = sftp_async_read_begin(open.file, kReadPiece);
            if (request < 0)
                throw SshLibraryFailure(failureText());
            open.reads.push_back(PendingRead{uint32_t(request)});
        }
        PendingRead next = std::move(open.reads.front());
        open.reads.pop_front();
        while (!next.answered && answerOldestReadBefore(next.id)) {
        }
        qsizetype count = 0;
        if (next.answered) {
            if (next.failure)
                throw SshLibraryFailure(*next.failure);
            count = next.bytes.size();
            chunk += next.bytes;
        } else {
            // The usual case: the answer is the next one on the channel and goes
            // straight into the chunk.
            const qsizetype start = chunk.size();
            chunk.resize(start + kReadPiece);
            count = takeReadAnswer(open, next.id, chunk.data() + start);
            chunk.resize(start + count);
        }
        // An empty or short read is the file's end (the requests after it only see the end).
        if (count < qsizetype(kReadPiece))
            open.endReached = true;
    }
    return chunk;
}

int SftpSessionResource::takeReadAnswer(OpenFile &open, uint32_t id, char *destination)
{
    const int count = sftp_async_read(open.file, destination, kReadPiece, id);
    // After an end-of-file answer libssh answers the file's later reads with 0 without
    // taking their answers off the channel; they must still be taken in turn.
    open.file->eof = 0;
    if (count < 0)
        throw SshLibraryFailure(failureText());
    return count;
}

bool SftpSessionResource::answerOldestReadBefore(uint32_t id)
{
    OpenFile *oldestFile = nullptr;
    PendingRead *oldest = nullptr;
    for (auto &[fileId, open] : files_) {
        // Reads are answered in order, so a file's unanswered reads follow its answered ones.
        for (PendingRead &read : open.reads) {
            if (read.answered)
                continue;
            if (!oldest || read.id < oldest->id) {
                oldestFile = &open;
                oldest = &read;
            }
            break;
        }
    }
    if (!oldest || (id != 0 && oldest->id >= id))
        return false;
    oldest->bytes.resize(kReadPiece);
    try {
        oldest->bytes.resize(takeReadAnswer(*oldestFile, oldest->id, oldest->bytes.data()));
    } catch (const SshLibraryFailure &failure) {
        oldest->bytes.clear();
        oldest->failure = failure.text();
        if (sftp_get_error(sftp_) == SSH_FX_OK) {
            oldest->answered = true;
            throw; // the channel itself failed
        }
    }
    oldest->answered = true;
    return true;
}

void SftpSessionResource::answerAllReads()
{
    while (answerOldestReadBefore(0)) {
    }
}

quint64 SftpSessionResource::openForWriting(const QByteArray &path)
{
    sftp_file handle = sftp_open(sftp(), path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (!handle)
        throw SshLibraryFailure(failureText());
    const quint64 id = nextFileId_++;
    files_.emplace(id, OpenFile{handle});
    return id;
}

void SftpSessionResource::throwIfRefused(OpenFile &open, quint64 fileId)
{
    if (!open.refusal) {
        if (const auto refusal = writes_.takeRefusal(fileId)) {
            const QString described = describeSftpError(refusal->code);
            open.refusal = refusal->message.isEmpty() || refusal->message.contains(described, Qt::CaseInsensitive)
                               ? described
                               : described + QStringLiteral(": ") + refusal->message;
        }
    }
    if (open.refusal)
        throw SshLibraryFailure(*open.refusal);
}

void SftpSessionResource::write(quint64 fileId, const QByteArray &bytes)
{
    OpenFile &open = file(fileId);
    throwIfRefused(open, fileId);
    // The writes' answers are read off the channel directly, after every read's.
    answerAllReads();
    writes_.write(fileId, open.file, bytes.constData(), bytes.size());
    throwIfRefused(open, fileId);
}

void SftpSessionResource::finishWriting(quint64 fileId)
{
    OpenFile &open = file(fileId);
    writes_.settle();
    throwIfRefused(open, fileId);
}

void SftpSessionResource::closeFile(quint64 fileId)
{
    const auto found = files_.find(fileId);
    if (found == files_.end())
        return;
    // Every answer still to come is taken first (other files keep theirs); the
    // file's own read-ahead and refusals no longer matter.
    writes_.settle();
    writes_.takeRefusal(fileId);
    answerAllReads();
    sftp_file handle = found->second.file;
    files_.erase(found);
    sftp_close(handle);
}

void SftpSessionResource::release(bool sessionAlive)
{
    if (!sftp_)
        return;
    if (sessionAlive) {
        try {
            writes_.settle();
            answerAllReads();
        } catch (const SshLibraryFailure &) {
            sessionAlive = false; // the channel failed: nothing more to close on it
        }
    }
    for (auto &[id, open] : files_) {
        if (sessionAlive)
            sftp_close(open.file);
    }
    files_.clear();
    sftp_free(sftp_);
    sftp_ = nullptr;
}
