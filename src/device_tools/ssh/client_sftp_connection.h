#pragma once

#include "device_tools/ssh/ssh_connection.h"
#include "device_tools/ssh/ssh_worker.h"

struct sftp_session_struct;

// An SFTP session on a connection's worker.
class ClientSftpConnection : public SftpConnection {
public:
    // Opens the "sftp" subsystem on a new channel; failures are SftpConnectionException.
    static QCoro::Task<std::unique_ptr<SftpConnection>> open(std::shared_ptr<SshWorker> worker);
    ~ClientSftpConnection() override;

    QCoro::Task<QList<SftpEntry>> listDirectory(QString path) override;
    QCoro::Task<QByteArray> downloadBytes(QString path, qint64 maxBytes, SshProgress onProgress = {}) override;
    std::unique_ptr<SftpDownloadStream> downloadStream(QString path, qint64 maxBytes,
                                                       SshProgress onProgress = {}) override;
    QCoro::Task<> uploadStream(QString path, qint64 totalBytes, SshChunkSource chunks,
                               SshProgress onProgress = {}) override;
    QCoro::Task<> rename(QString fromPath, QString toPath) override;
    QCoro::Task<> deleteFile(QString path) override;
    QCoro::Task<> deleteDirectory(QString path) override;
    QCoro::Task<> createDirectory(QString path) override;
    QCoro::Task<QString> canonicalize(QString path) override;
    QCoro::Task<std::optional<quint32>> permissions(QString path) override;
    QCoro::Task<> setPermissions(QString path, quint32 mode) override;
    void close() override;

    // Shared with the streams this connection hands out, which outlive no check of it.
    struct Link {
        std::shared_ptr<SshWorker> worker;
        quint64 sessionId = 0;
        bool closed = false;
    };

private:
    explicit ClientSftpConnection(std::shared_ptr<Link> link);
    void throwIfClosed() const;
    // Runs a path operation on the worker, wrapping a failure in prefix.
    QCoro::Task<> simple(QString failurePrefix, QByteArray path,
                         std::function<int(sftp_session_struct *, const char *)> operation);

    std::shared_ptr<Link> link_;
};
