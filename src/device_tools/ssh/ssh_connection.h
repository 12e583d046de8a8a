#pragma once

#include "device_tools/ssh/ssh_connection_profile.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// What a finished command produced. Output is decoded as UTF-8 with replacement.
struct SshCommandResult {
    QString stdoutText;
    QString stderrText;
    std::optional<int> exitCode;
};

struct SshProcessExit {
    std::optional<int> exitCode;
    std::optional<QString> signal;
};

struct SftpEntry {
    QString name;
    bool isDirectory = false;
    qint64 size = 0;
    std::optional<QDateTime> modified;
};

using SshProgress = std::function<void(qint64 done, qint64 total)>;

// Environment variables asked for a remote command, name and value, in order.
using SshEnvironment = QList<std::pair<QByteArray, QByteArray>>;

// A pull source of byte chunks: each call gives the next chunk, nothing at the end, or
// fails. Pulling is the back-pressure: nothing is read ahead of what is written.
using SshChunkSource = std::function<QCoro::Task<std::optional<QByteArray>>()>;

// An interactive remote process. Output chunks that arrive before anything is
// connected to stdoutData/stderrData are kept and delivered once something is.
class SshProcessSession : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The same result for every call, once the process's channel has closed.
    virtual QCoro::Task<SshProcessExit> exit() = 0;
    virtual void write(const QByteArray &bytes) = 0;
    virtual QCoro::Task<> closeInput() = 0;
    virtual void resizeTerminal(int columns, int rows) = 0;
    virtual QCoro::Task<> terminate() = 0;

Q_SIGNALS:
    void stdoutData(const QByteArray &chunk);
    void stderrData(const QByteArray &chunk);
    void stdoutClosed();
    void stderrClosed();
};

// One forwarded TCP stream. Data that arrives before anything is connected to
// `data` is kept and delivered once something is.
class SshForwardChannel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void write(const QByteArray &bytes) = 0;
    virtual QCoro::Task<> close() = 0;

Q_SIGNALS:
    void data(const QByteArray &chunk);
    // The far end or the connection ended the stream.
    void closed();
};

// A listener on the device; each arriving connection is handed over as a channel that
// the receiver owns. Connections that arrive before anything is connected are kept.
class SshRemoteForward : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual int port() const = 0;
    virtual QCoro::Task<> close() = 0;

Q_SIGNALS:
    void connection(SshForwardChannel *channel);
};

// A pull stream of a remote file's chunks: the file is opened at the first next() and
// read only as fast as next() is called; cancel() (or destroying the stream) stops
// reading and closes the file.
class SftpDownloadStream {
public:
    virtual ~SftpDownloadStream() = default;
    // The next chunk, nothing at the end; failures are SftpConnectionException.
    virtual QCoro::Task<std::optional<QByteArray>> next() = 0;
    virtual void cancel() = 0;
};

class SftpConnection {
public:
    virtual ~SftpConnection() = default;
    virtual QCoro::Task<QList<SftpEntry>> listDirectory(QString path) = 0;
    virtual QCoro::Task<QByteArray> downloadBytes(QString path, qint64 maxBytes, SshProgress onProgress = {}) = 0;
    virtual std::unique_ptr<SftpDownloadStream> downloadStream(QString path, qint64 maxBytes,
                                                               SshProgress onProgress = {}) = 0;
    virtual QCoro::Task<> uploadStream(QString path, qint64 totalBytes, SshChunkSource chunks,
                                       SshProgress onProgress = {}) = 0;
    virtual QCoro::Task<> rename(QString fromPath, QString toPath) = 0;
    virtual QCoro::Task<> deleteFile(QString path) = 0;
    virtual QCoro::Task<> deleteDirectory(QString path) = 0;
    virtual QCoro::Task<> createDirectory(QString path) = 0;
    virtual QCoro::Task<QString> canonicalize(QString path) = 0;
    // The permission bits of path (links followed); nothing when the path does not exist
    // or the server does not say. Lets a replaced file keep its mode.
    virtual QCoro::Task<std::optional<quint32>> permissions(QString path)
    {
        Q_UNUSED(path);
        co_return std::nullopt;
    }
    virtual QCoro::Task<> setPermissions(QString path, quint32 mode)
    {
        Q_UNUSED(path);
        Q_UNUSED(mode);
        co_return;
    }
    virtual void close() = 0;
};

class SshConnection {
public:
    virtual ~SshConnection() = default;
    virtual QCoro::Task<SshCommandResult> runCommand(QString command) = 0;
    virtual QCoro::Task<std::unique_ptr<SshProcessSession>> startCommand(QString command, bool allocatePty = false) = 0;
    virtual QCoro::Task<std::unique_ptr<SftpConnection>> openSftp() = 0;
    virtual QCoro::Task<std::unique_ptr<SshForwardChannel>> forwardLocal(QString host, int port) = 0;
    // Nothing when the device refuses to listen.
    virtual QCoro::Task<std::unique_ptr<SshRemoteForward>> forwardRemote(QString host) = 0;
    virtual QCoro::Task<> close() = 0;
};

class SshConnector {
public:
    virtual ~SshConnector() = default;
    virtual QCoro::Task<std::shared_ptr<SshConnection>> connect(SshConnectionProfile profile) = 0;
};
