#include "device_tools/ssh/client_sftp_connection.h"

#include "device_tools/ssh/sftp_session_resource.h"
#include "device_tools/ssh/sftp_upload_folders.h"
#include "device_tools/ssh/sftp_upload_leftovers.h"
#include "device_tools/ssh/sftp_upload_names.h"
#include "device_tools/ssh/ssh_messages.h"

#include <QFileInfo>

#include <deque>

namespace {

const QString kClosedMessage = QStringLiteral("SFTP 通道已关闭。");

SftpConnectionException wrapped(const QString &prefix, const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SftpChannelClosedFailure &) {
        return SftpConnectionException(kClosedMessage);
    } catch (...) {
    }
    return SftpConnectionException(prefix + sshFailureText(error));
}

SftpConnectionException capExceeded(qint64 maxBytes)
{
    return SftpConnectionException(QStringLiteral("文件大小超过单次读取上限（") + SshMessages::sizeNotation(maxBytes) +
                                   QStringLiteral("）。"));
}

using Link = ClientSftpConnection::Link;

template<typename T>
auto onSession(const std::shared_ptr<Link> &link, std::function<T(SftpSessionResource &)> body)
{
    return link->worker->call<T>([id = link->sessionId, body = std::move(body)](SshWorker &worker) {
        return body(*worker.get<SftpSessionResource>(id));
    });
}

// Reads a remote file chunk by chunk on demand, applying the download cap.
class ClientSftpDownloadStream : public SftpDownloadStream {
public:
    ClientSftpDownloadStream(std::shared_ptr<Link> link, QString path, qint64 maxBytes, SshProgress onProgress)
        : link_(std::move(link)), path_(std::move(path)), maxBytes_(maxBytes), onProgress_(std::move(onProgress))
    {
    }
    ~ClientSftpDownloadStream() override { cancel(); }

    QCoro::Task<std::optional<QByteArray>> next() override
    {
        if (done_)
            co_return std::nullopt;
        try {
            if (!opened_)
                co_await openFile();
            auto request = onSession<QByteArray>(
                link_, [fileId = fileId_](SftpSessionResource &session) { return session.readNext(fileId); });
            const QByteArray chunk = co_await request;
            if (chunk.isEmpty()) {
                finish();
                report();
                co_return std::nullopt;
            }
            count_ += chunk.size();
            if (count_ > maxBytes_)
                throw capExceeded(maxBytes_);
            report();
            co_return chunk;
        } catch (const SftpConnectionException &) {
            finish();
            throw;
        } catch (...) {
            finish();
            throw wrapped(QStringLiteral("下载文件失败："), std::current_exception());
        }
    }

    void cancel() override { finish(); }

private:
    QCoro::Task<> openFile()
    {
        if (link_->closed)
            throw SftpConnectionException(kClosedMessage);
        if (maxBytes_ < 1)
            throw SftpConnectionException(QStringLiteral("下载大小限制必须大于 0。"));
        opened_ = true;
        auto request = onSession<std::pair<quint64, qint64>>(
            link_, [path = path_.toUtf8()](SftpSessionResource &session) { return session.openForReading(path); });
        const auto [fileId, size] = co_await request;
        fileId_ = fileId;
        size_ = size;
        if (size_ > maxBytes_)
            throw capExceeded(maxBytes_);
    }

    void report() const
    {
        if (onProgress_)
            onProgress_(count_, size_);
    }

    void finish()
    {
        done_ = true;
        if (fileId_ == 0)
            return;
        link_->worker->post([sessionId = link_->sessionId, fileId = fileId_](SshWorker &worker) {
            try {
                worker.get<SftpSessionResource>(sessionId)->closeFile(fileId);
            } catch (const std::exception &) {
                // The session has ended, and its files with it.
            }
        });
        fileId_ = 0;
    }

    std::shared_ptr<Link> link_;
    QString path_;
    qint64 maxBytes_;
    SshProgress onProgress_;
    bool opened_ = false;
    bool done_ = false;
    quint64 fileId_ = 0;
    qint64 size_ = 0;
    qint64 count_ = 0;
};

// Starts one write at once (the request is queued before this returns) and gives a
// task to await its end, so several writes can be in flight.
QCoro::Task<bool> startWrite(std::shared_ptr<Link> link, quint64 fileId, QByteArray bytes)
{
    auto request = onSession<bool>(link, [fileId, bytes = std::move(bytes)](SftpSessionResource &session) {
        session.write(fileId, bytes);
        return true;
    });
    co_return co_await request;
}

// Writes still in flight while the next chunk is pulled from the source.
constexpr size_t kWritesInFlight = 4;

// An upload's place in the record of upload folders, from its start to its end; an
// upload abandoned half-way (its task dropped) counts as unclean.
class UploadOnRecord {
public:
    UploadOnRecord(const std::shared_ptr<SshWorker> &worker, QString folder, QStringList paths)
        : uploads_(worker->uploadFolders()), login_(worker->login()), folder_(std::move(folder)), paths_(std::move(paths))
    {
        if (uploads_)
            uploads_->uploadStarted(login_, folder_, paths_);
    }
    ~UploadOnRecord() { end(false); }
    UploadOnRecord(const UploadOnRecord &) = delete;
    UploadOnRecord &operator=(const UploadOnRecord &) = delete;

    void end(bool clean)
    {
        if (uploads_ && !ended_)
            uploads_->uploadEnded(login_, folder_, paths_, clean);
        ended_ = true;
    }

private:
    std::shared_ptr<SftpUploadFolders> uploads_;
    QString login_;
    QString folder_;
    QStringList paths_;
    bool ended_ = false;
};

// Puts the finished temporary file in place of target. SFTP version 3 renames refuse an
// existing target (libssh 0.10 does not send OpenSSH's posix-rename), so an existing
// target is first moved aside and only removed once the new file is in place; if that
// fails, the original is put back. False when the original stays aside because the
// connection ended before it could be removed.
bool replaceWith(SftpSessionResource &session, const QByteArray &temporary, const QByteArray &target,
                 const QByteArray &aside)
{
    sftp_session sftp = session.sftp();
    if (sftp_rename(sftp, temporary.constData(), target.constData()) == SSH_OK)
        return true;
    sftp_attributes existing = sftp_lstat(sftp, target.constData());
    if (!existing)
        throw SshLibraryFailure(session.failureText());
    sftp_attributes_free(existing);
    if (sftp_rename(sftp, target.constData(), aside.constData()) != SSH_OK)
        throw SshLibraryFailure(session.failureText());
    if (sftp_rename(sftp, temporary.constData(), target.constData()) != SSH_OK) {
        const QString text = session.failureText();
        sftp_rename(sftp, aside.constData(), target.constData());
        throw SshLibraryFailure(text);
    }
    return sftp_unlink(sftp, aside.constData()) == SSH_OK || ssh_is_connected(sftp->session);
}

} // namespace

ClientSftpConnection::ClientSftpConnection(std::shared_ptr<Link> link) : link_(std::move(link)) {}

ClientSftpConnection::~ClientSftpConnection() { close(); }

QCoro::Task<std::unique_ptr<SftpConnection>> ClientSftpConnection::open(std::shared_ptr<SshWorker> worker)
{
    auto link = std::make_shared<Link>();
    link->worker = worker;
    try {
        auto request = worker->call<quint64>(
            [](SshWorker &worker) { return worker.add(SftpSessionResource::open(worker)); });
        link->sessionId = co_await request;
    } catch (...) {
        throw wrapped(QStringLiteral("无法建立 SFTP 通道："), std::current_exception());
    }
    co_return std::unique_ptr<SftpConnection>(new ClientSftpConnection(link));
}

void ClientSftpConnection::throwIfClosed() const
{
    if (link_->closed)
        throw SftpConnectionException(kClosedMessage);
}

void ClientSftpConnection::close()
{
    if (link_->closed)
        return;
    link_->closed = true;
    link_->worker->post([id = link_->sessionId](SshWorker &worker) { worker.remove(id); });
}

QCoro::Task<QList<SftpEntry>> ClientSftpConnection::listDirectory(QString path)
{
    throwIfClosed();
    struct Raw {
        QString name;
        bool isDirectory;
        qint64 size;
        std::optional<qint64> modified;
    };
    QList<Raw> raw;
    try {
        auto request = onSession<QList<Raw>>(link_, [path = path.toUtf8()](SftpSessionResource &session) {
            sftp_dir dir = sftp_opendir(session.sftp(), path.constData());
            if (!dir)
                throw SshLibraryFailure(session.failureText());
            QList<Raw> entries;
            while (sftp_attributes attributes = sftp_readdir(session.sftp(), dir)) {
                const QString name = QString::fromUtf8(attributes->name);
                if (name != u"." && name != u"..") {
                    const bool hasMode = attributes->flags & SSH_FILEXFER_ATTR_PERMISSIONS;
                    entries.append(Raw{
                        name,
                        hasMode && (attributes->permissions & 0xF000) == 0x4000,
                        (attributes->flags & SSH_FILEXFER_ATTR_SIZE) ? qint64(attributes->size) : 0,
                        (attributes->flags & SSH_FILEXFER_ATTR_ACMODTIME) ? std::optional<qint64>(attributes->mtime)
                                                                          : std::nullopt,
                    });
                }
                sftp_attributes_free(attributes);
            }
            const bool complete = sftp_dir_eof(dir);
            const QString text = complete ? QString() : session.failureText();
            sftp_closedir(dir);
            if (!complete)
                throw SshLibraryFailure(text);
            return entries;
        });
        raw = co_await request;
    } catch (...) {
        throw wrapped(QStringLiteral("无法读取远端目录："), std::current_exception());
    }
    QList<SftpEntry> entries;
    entries.reserve(raw.size());
    for (const auto &entry : raw) {
        std::optional<QDateTime> modified;
        if (entry.modified)
            modified = QDateTime::fromSecsSinceEpoch(*entry.modified).toLocalTime();
        entries.append(SftpEntry{entry.name, entry.isDirectory, entry.size, modified});
    }
    std::sort(entries.begin(), entries.end(), [](const SftpEntry &a, const SftpEntry &b) {
        if (a.isDirectory != b.isDirectory)
            return a.isDirectory;
        // QString compares UTF-16 code units.
        return a.name.toLower() < b.name.toLower();
    });
    co_return entries;
}

std::unique_ptr<SftpDownloadStream> ClientSftpConnection::downloadStream(QString path, qint64 maxBytes,
                                                                         SshProgress onProgress)
{
    return std::make_unique<ClientSftpDownloadStream>(link_, std::move(path), maxBytes, std::move(onProgress));
}

QCoro::Task<QByteArray> ClientSftpConnection::downloadBytes(QString path, qint64 maxBytes, SshProgress onProgress)
{
    auto stream = downloadStream(std::move(path), maxBytes, std::move(onProgress));
    QByteArray bytes;
    while (auto chunk = co_await stream->next())
        bytes.append(*chunk);
    co_return bytes;
}

QCoro::Task<> ClientSftpConnection::uploadStream(QString path, qint64 totalBytes, SshChunkSource chunks,
                                                 SshProgress onProgress)
{
    throwIfClosed();
    // The bytes go to a hidden sibling that replaces the target only once complete, so a
    // failed or cancelled upload never leaves a damaged file where a good one was.
    const QString temporary = sftpUploadPartialPath(path);
    // Where an existing target waits while the new file takes its place.
    const QString aside = sftpUploadAsidePath(path);
    const auto link = link_;
    // The folder is on record before anything is created in it, so that even a run that
    // ends mid-upload has the next connection look there.
    UploadOnRecord onRecord(link->worker, sftpUploadFolderOf(path), {temporary, aside});
    quint64 fileId = 0;
    qint64 offset = 0;
    const auto progress = [&onProgress, &offset, totalBytes] {
        if (onProgress)
            onProgress(offset, totalBytes);
    };
    std::deque<std::pair<QCoro::Task<bool>, qint64>> inFlight;
    std::exception_ptr failure;
    try {
        auto request = onSession<quint64>(
            link, [temporary = temporary.toUtf8()](SftpSessionResource &session) {
                return session.openForWriting(temporary);
            });
        fileId = co_await request;
        std::exception_ptr sourceFailure;
        for (;;) {
            std::optional<QByteArray> chunk;
            try {
                chunk = co_await chunks();
            } catch (...) {
                sourceFailure = std::current_exception();
            }
            if (sourceFailure || !chunk)
                break;
            if (chunk->isEmpty())
                continue;
            const qint64 endOffset = offset + chunk->size();
            // Later writes queue behind earlier ones on the worker, so they land in order.
            inFlight.emplace_back(startWrite(link, fileId, *chunk), endOffset);
            offset = endOffset;
            while (inFlight.size() >= kWritesInFlight) {
                auto [write, written] = std::move(inFlight.front());
                inFlight.pop_front();
                co_await std::move(write);
                if (onProgress)
                    onProgress(written, totalBytes);
            }
        }
        while (!inFlight.empty()) {
            auto [write, written] = std::move(inFlight.front());
            inFlight.pop_front();
            co_await std::move(write);
            if (onProgress)
                onProgress(written, totalBytes);
        }
        if (sourceFailure)
            std::rethrow_exception(sourceFailure);
        progress();
        auto finishing = onSession<bool>(link, [fileId, temporary = temporary.toUtf8(), target = path.toUtf8(),
                                                aside = aside.toUtf8()](SftpSessionResource &session) {
            session.finishWriting(fileId);
            session.closeFile(fileId);
            sftp_session sftp = session.sftp();
            // Keep the mode of the file being replaced (a script stays executable).
            if (sftp_attributes existing = sftp_stat(sftp, target.constData())) {
                if (existing->flags & SSH_FILEXFER_ATTR_PERMISSIONS)
                    sftp_chmod(sftp, temporary.constData(), existing->permissions & 07777);
                sftp_attributes_free(existing);
            }
            return replaceWith(session, temporary, target, aside);
        });
        const bool asideRemoved = co_await finishing;
        onRecord.end(asideRemoved);
        if (!asideRemoved) {
            SftpUploadLeftovers::shared().add(link->worker->login(), {{aside, path}});
            removeSftpUploadLeftovers(link->worker);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // Writes still queued end first (a refused file sends nothing more); the temporary
    // file is gone by the time the failure is reported, so a retry starts clean.
    for (auto &[write, written] : inFlight) {
        try {
            co_await std::move(write);
        } catch (...) {
        }
    }
    try {
        auto cleaning = onSession<bool>(link, [fileId, temporary = temporary.toUtf8()](SftpSessionResource &session) {
            if (fileId != 0)
                session.closeFile(fileId);
            sftp_session sftp = session.sftp();
            if (sftp_unlink(sftp, temporary.constData()) != SSH_OK && sftp_get_error(sftp) != SSH_FX_NO_SUCH_FILE &&
                !ssh_is_connected(sftp->session))
                throw SshLibraryFailure(session.failureText());
            return true;
        });
        co_await cleaning;
        onRecord.end(true);
    } catch (...) {
        // This session can clean nothing more (it or its connection has ended): another
        // channel of the same connection, or the next connection to the device, does.
        onRecord.end(false);
        SftpUploadLeftovers::shared().add(link->worker->login(), {{temporary, {}}, {aside, path}});
        removeSftpUploadLeftovers(link->worker);
    }
    throw wrapped(QStringLiteral("上传文件失败："), failure);
}

QCoro::Task<> ClientSftpConnection::simple(QString failurePrefix, QByteArray path,
                                           std::function<int(sftp_session_struct *, const char *)> operation)
{
    throwIfClosed();
    try {
        auto request = onSession<bool>(link_, [path, operation](SftpSessionResource &session) {
            if (operation(session.sftp(), path.constData()) != SSH_OK)
                throw SshLibraryFailure(session.failureText());
            return true;
        });
        co_await request;
    } catch (...) {
        throw wrapped(failurePrefix, std::current_exception());
    }
}

QCoro::Task<> ClientSftpConnection::rename(QString fromPath, QString toPath)
{
    return simple(QStringLiteral("重命名远端文件失败："), fromPath.toUtf8(),
                  [to = toPath.toUtf8()](sftp_session sftp, const char *from) {
                      return sftp_rename(sftp, from, to.constData());
                  });
}

QCoro::Task<> ClientSftpConnection::deleteFile(QString path)
{
    return simple(QStringLiteral("删除远端文件失败："), path.toUtf8(), &sftp_unlink);
}

QCoro::Task<> ClientSftpConnection::deleteDirectory(QString path)
{
    return simple(QStringLiteral("删除远端文件夹失败："), path.toUtf8(), &sftp_rmdir);
}

QCoro::Task<> ClientSftpConnection::createDirectory(QString path)
{
    return simple(QStringLiteral("新建远端文件夹失败："), path.toUtf8(),
                  [](sftp_session sftp, const char *target) { return sftp_mkdir(sftp, target, 0777); });
}

QCoro::Task<std::optional<quint32>> ClientSftpConnection::permissions(QString path)
{
    throwIfClosed();
    auto request = onSession<std::optional<quint32>>(
        link_, [path = path.toUtf8()](SftpSessionResource &session) -> std::optional<quint32> {
            sftp_attributes attributes = sftp_stat(session.sftp(), path.constData());
            if (!attributes)
                return std::nullopt;
            std::optional<quint32> mode;
            if (attributes->flags & SSH_FILEXFER_ATTR_PERMISSIONS)
                mode = attributes->permissions & 07777;
            sftp_attributes_free(attributes);
            return mode;
        });
    try {
        co_return co_await request;
    } catch (...) {
        throw wrapped(QStringLiteral("无法读取远端文件信息："), std::current_exception());
    }
}

QCoro::Task<> ClientSftpConnection::setPermissions(QString path, quint32 mode)
{
    return simple(QStringLiteral("修改远端文件权限失败："), path.toUtf8(),
                  [mode](sftp_session sftp, const char *target) { return sftp_chmod(sftp, target, mode); });
}

QCoro::Task<QString> ClientSftpConnection::canonicalize(QString path)
{
    throwIfClosed();
    try {
        auto request = onSession<QString>(link_, [path = path.toUtf8()](SftpSessionResource &session) {
            char *resolved = sftp_canonicalize_path(session.sftp(), path.constData());
            if (!resolved)
                throw SshLibraryFailure(session.failureText());
            const QString text = QString::fromUtf8(resolved);
            ssh_string_free_char(resolved);
            return text;
        });
        co_return co_await request;
    } catch (...) {
        throw wrapped(QStringLiteral("无法访问远端目录："), std::current_exception());
    }
}
