/*
 * Lets coroutines await data and state changes of a socket. Socket signals set the end or error
 * flag where needed and queue one shared activity signal; each waiting method loops over its
 * condition, checks the flags and suspends until that signal comes. The read methods hand out
 * bytes already received before they report an end or error. bind() must come before any read, and
 * after pauseForUpgrade() reads throw until bind() attaches a socket again.
 */
#include "workbench/remote_desktop/socket_reader.h"

#include "common/signal_await.h"
#include "workbench/remote_desktop/rfb_connection_exception.h"
#include "workbench/remote_desktop/rfb_exception.h"

#include <QAbstractSocket>
#include <QSslSocket>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>

SocketReader::SocketReader(QObject *parent) : QObject(parent)
{
    connectDeadline_.setSingleShot(true);
    // The deadline only sets a flag and wakes the waiter; the exception is thrown inside
    // waitForConnected().
    QObject::connect(&connectDeadline_, &QTimer::timeout, this, [this] {
        timedOut_ = true;
        Q_EMIT activity();
    });
}

SocketReader::~SocketReader()
{
    // A coroutine still waiting here must unwind while this object is whole.
    abort();
    for (const auto &connection : std::as_const(connections_))
        QObject::disconnect(connection);
}

void SocketReader::bind(QAbstractSocket *socket)
{
    socket_ = socket;
    connections_ << QObject::connect(socket, &QIODevice::readyRead, this, &SocketReader::queueActivity);
    connections_ << QObject::connect(socket, &QAbstractSocket::connected, this, &SocketReader::queueActivity);
    connections_ << QObject::connect(socket, &QAbstractSocket::disconnected, this, [this] {
        done_ = true;
        queueActivity();
    });
    connections_ << QObject::connect(socket, &QAbstractSocket::errorOccurred, this,
                                     [this](QAbstractSocket::SocketError error) {
                                         // The peer closing is the end of the stream, not a failure.
                                         if (error == QAbstractSocket::RemoteHostClosedError)
                                             done_ = true;
                                         else if (!error_)
                                             error_ = socket_ ? socket_->errorString() : QString();
                                         queueActivity();
                                     });
    if (auto *tls = qobject_cast<QSslSocket *>(socket))
        connections_ << QObject::connect(tls, &QSslSocket::encrypted, this, &SocketReader::queueActivity);
}

qint64 SocketReader::buffered() const { return socket_ ? socket_->bytesAvailable() : 0; }

qint64 SocketReader::takeAvailable(char *destination, qint64 maximum)
{
    if (aborted_ || !socket_ || maximum <= 0)
        return 0;
    const qint64 count = std::min(maximum, buffered());
    // Bytes in the socket's buffer are older than those still in the connection, so the direct
    // read is allowed only once the buffer is empty; otherwise the stream would be reordered.
    if (count <= 0)
        return takeFromConnection(destination, maximum);
    const qint64 taken = socket_->read(destination, count);
    // A failed read (-1) counts as nothing taken, which sends the caller on to its check for an
    // end or error.
    return std::max<qint64>(taken, 0);
}

qint64 SocketReader::takeFromConnection(char *destination, qint64 maximum)
{
    // A full-screen picture is megabytes: once the socket's own buffer is empty, the
    // rest is read from the connection straight to where it belongs instead of being
    // copied through that buffer first. Bytes of a TLS session must pass the TLS layer.
    auto *tls = qobject_cast<QSslSocket *>(socket_.data());
    if ((tls && tls->mode() != QSslSocket::UnencryptedMode) || done_ || error_
        || socket_->state() != QAbstractSocket::ConnectedState)
        return 0;
    const qintptr descriptor = socket_->socketDescriptor();
    if (descriptor < 0)
        return 0;
    // Must not block the thread's event loop: with nothing pending, recv gives -1 and EAGAIN,
    // which becomes 0 here and makes the caller wait.
    const ssize_t got = ::recv(int(descriptor), destination, size_t(maximum), MSG_DONTWAIT);
    if (got > 0)
        return got;
    // Zero means the peer has closed its side; takeAvailable() has already ruled out a request for
    // zero bytes.
    if (got == 0)
        done_ = true;
    else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        error_ = QString::fromLocal8Bit(std::strerror(errno));
    return 0;
}

void SocketReader::throwIfEnded() const
{
    if (aborted_ || !socket_)
        throw RfbException(remoteDesktopDisconnectedMessage());
    // The error is tested before the end because both flags can be set, and only the error carries
    // a detail.
    if (error_)
        throw RfbConnectionException(*error_);
    if (done_)
        throw RfbException(remoteDesktopDisconnectedMessage());
}

QCoro::Task<> SocketReader::waitForActivity()
{
    auto next = nextSignal(this, &SocketReader::activity);
    co_await next;
}

QCoro::Task<> SocketReader::waitForMore()
{
    // Waits for growth, not for a fixed amount, and consumes nothing: with 4 bytes buffered at the
    // call it returns at 5 or more.
    const qint64 before = buffered();
    while (!aborted_ && buffered() <= before) {
        throwIfEnded();
        co_await waitForActivity();
    }
    // An abort ends the loop through its condition, so it has to be turned into an exception here.
    if (aborted_)
        throw RfbException(remoteDesktopDisconnectedMessage());
}

QCoro::Task<QByteArray> SocketReader::read(qint64 count)
{
    if (count <= 0)
        co_return QByteArray();
    // Can stay uninitialised because readInto() either fills all the bytes or throws.
    QByteArray bytes(count, Qt::Uninitialized);
    co_await readInto(bytes.data(), count);
    co_return bytes;
}

// The destination must stay valid across suspensions until the task ends. Short reads add up: of
// 10 bytes wanted with 4 present, 4 are stored and the next read continues at offset 4.
QCoro::Task<> SocketReader::readInto(char *destination, qint64 count)
{
    qint64 filled = 0;
    while (filled < count) {
        const qint64 taken = takeAvailable(destination + filled, count - filled);
        if (taken > 0) {
            filled += taken;
            continue;
        }
        // Reached only when nothing could be taken, so data that came before the peer closed is
        // still delivered.
        throwIfEnded();
        co_await waitForActivity();
    }
}

QCoro::Task<> SocketReader::skip(qint64 count)
{
    qint64 remaining = count;
    while (remaining > 0) {
        const qint64 available = aborted_ || !socket_ ? 0 : std::min(remaining, buffered());
        if (available > 0) {
            const qint64 skipped = socket_->skip(available);
            if (skipped > 0) {
                remaining -= skipped;
                continue;
            }
        }
        throwIfEnded();
        co_await waitForActivity();
    }
}

QCoro::Task<> SocketReader::waitForConnected(int timeoutMs)
{
    timedOut_ = false;
    connectDeadline_.start(timeoutMs);
    while (!socket_ || socket_->state() != QAbstractSocket::ConnectedState) {
        if (aborted_ || !socket_)
            throw RfbException(remoteDesktopDisconnectedMessage());
        if (error_)
            throw RfbConnectionException(*error_);
        if (timedOut_)
            throw RfbConnectionException(QStringLiteral("connect timed out"));
        co_await waitForActivity();
    }
    connectDeadline_.stop();
}

QCoro::Task<> SocketReader::waitForEncrypted()
{
    auto *tls = qobject_cast<QSslSocket *>(socket_.data());
    // A socket of another kind fails at once, since it would never emit encrypted.
    while (!tls || !tls->isEncrypted()) {
        if (!tls)
            throw RfbConnectionException(QStringLiteral("not a TLS socket"));
        throwIfEnded();
        co_await waitForActivity();
    }
}

// Detaches from the socket without closing it. Dropping the buffered bytes keeps data received in
// the clear from being read later as part of the TLS session.
void SocketReader::pauseForUpgrade()
{
    for (const auto &connection : std::as_const(connections_))
        QObject::disconnect(connection);
    connections_.clear();
    if (socket_ && socket_->bytesAvailable() > 0)
        socket_->skip(socket_->bytesAvailable());
    socket_ = nullptr;
}

// Emits directly instead of queueing, because a queued call would be discarded when the destructor
// finishes. Repeated calls do nothing.
void SocketReader::abort()
{
    if (aborted_)
        return;
    aborted_ = true;
    connectDeadline_.stop();
    Q_EMIT activity();
}

// Folds several socket signals into one activity, delivered from the event loop, so that waiting
// coroutines do not resume inside the socket's own signal emission.
void SocketReader::queueActivity()
{
    if (activityQueued_)
        return;
    activityQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before emitting, so a socket signal raised while listeners run queues
            // another activity instead of being lost.
            activityQueued_ = false;
            Q_EMIT activity();
        },
        Qt::QueuedConnection);
}

QString remoteDesktopDisconnectedMessage() { return QStringLiteral("远程桌面连接已断开。"); }
