#pragma once

#include "device_tools/ssh/ssh_connection.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// An SFTP peer over a folder of this machine: paths are local absolute paths, "." is
// the given home. It behaves as OpenSSH's server does where the workspace cares: a
// rename onto an existing name is refused, listings come folders first and then by
// lower-cased name, a symbolic link is listed as a file, canonicalize resolves links.
// failWhen(operation, path) injects a failure of any call ("list", "download", "upload",
// "rename", "delete", "rmdir", "mkdir", "canonicalize", "chmod").
class FakeSftpConnection : public SftpConnection {
public:
    explicit FakeSftpConnection(QString home);

    std::function<bool(const QString &operation, const QString &path)> failWhen;
    // Every call made, as "operation path".
    QStringList calls;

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
    void close() override { closed_ = true; }
    bool closed() const { return closed_; }
    // Hands the peer out again after a close, as a new channel would be.
    void reopen() { closed_ = false; }

private:
    // Records the call, applies injected failures, and returns to the event loop once,
    // as a real peer's answer would, so flags set for the call's duration can be seen.
    QCoro::Task<> enter(QString operation, QString path);

    QString home_;
    bool closed_ = false;
};

// An SSH connection whose commands run in this machine's shell, with the fake SFTP.
class LocalShellConnection : public SshConnection {
public:
    QCoro::Task<SshCommandResult> runCommand(QString command) override;
    QCoro::Task<std::unique_ptr<SshProcessSession>> startCommand(QString, bool) override;
    QCoro::Task<std::unique_ptr<SftpConnection>> openSftp() override;
    QCoro::Task<std::unique_ptr<SshForwardChannel>> forwardLocal(QString, int) override;
    QCoro::Task<std::unique_ptr<SshRemoteForward>> forwardRemote(QString) override;
    QCoro::Task<> close() override
    {
        closed = true;
        co_return;
    }
    bool closed = false;
    QStringList commands;
    // When set, every command fails with this SSH failure.
    std::optional<QString> failure;
};
