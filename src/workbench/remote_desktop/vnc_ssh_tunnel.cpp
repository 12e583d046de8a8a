/*
 * Listens on a local port and carries each accepted TCP connection over SSH to a port on the
 * remote machine's own loopback address. open() borrows the shared SSH connection if there is one
 * and otherwise opens its own, which is the only kind the tunnel closes. Each accepted socket gets
 * a forward channel, and signal handlers then pass bytes both ways until either end closes. A
 * carried socket does not depend on the tunnel object after that.
 */
#include "workbench/remote_desktop/vnc_ssh_tunnel.h"

#include "workbench/remote_desktop/remote_desktop_exception.h"
#include "workbench/remote_desktop/remote_desktop_progress.h"
#include "workbench/session/workbench_connection_rule.h"

#include <QPointer>
#include <QTcpSocket>

namespace {

// Takes the pointer by value, so the coroutine keeps the connection alive until the close is
// finished, even when the caller drops the task. Errors are swallowed, since no caller could act
// on them.
QCoro::Task<> closeConnection(std::shared_ptr<ClientSshConnection> connection)
{
    try {
        auto closing = connection->close();
        co_await closing;
    } catch (const std::exception &) {
    }
}

QCoro::Task<> closeChannel(std::unique_ptr<SshForwardChannel> channel)
{
    try {
        auto closing = channel->close();
        co_await closing;
    } catch (const std::exception &) {
    }
}

} // namespace

QCoro::Task<std::unique_ptr<VncSshTunnel>> VncSshTunnel::open(WorkbenchDeviceLogin login, int remotePort)
{
    std::shared_ptr<ClientSshConnection> connection = WorkbenchConnectionRule::sharedClientConnection(login);
    const bool owned = !connection;
    if (owned) {
        auto opening = WorkbenchConnectionRule::openOwnConnection(
            login, WorkbenchConnectionRule::kToolConnectTimeout,
            std::make_exception_ptr(RemoteDesktopException(RemoteDesktopMessages::kTunnelWrongConnection)));
        connection = co_await opening;
    }
    std::unique_ptr<VncSshTunnel> tunnel(new VncSshTunnel(connection, owned, remotePort));
    // Port 0 lets the system pick a free port, and LocalHost keeps the listener off the network.
    if (!tunnel->server_.listen(QHostAddress::LocalHost, 0)) {
        if (owned) {
            auto closing = closeConnection(connection);
            co_await closing;
        }
        // The connection has been closed above. Clearing this keeps the destructor, which runs as
        // the exception leaves, from closing it again.
        tunnel->ownedConnection_.reset();
        throw RemoteDesktopException(RemoteDesktopMessages::kTunnelFailed);
    }
    co_return tunnel;
}

VncSshTunnel::VncSshTunnel(std::shared_ptr<ClientSshConnection> connection, bool owned, int remotePort)
    : connection_(std::move(connection)), ownedConnection_(owned ? connection_ : nullptr), remotePort_(remotePort)
{
    QObject::connect(&server_, &QTcpServer::newConnection, this, &VncSshTunnel::onNewConnection);
}

VncSshTunnel::~VncSshTunnel()
{
    if (!closed_) {
        closed_ = true;
        server_.close();
        // A destructor cannot wait, so the close is started here and runs on by itself with its
        // own hold on the connection.
        if (ownedConnection_)
            closeConnection(std::move(ownedConnection_));
    }
}

QCoro::Task<> VncSshTunnel::close()
{
    if (closed_)
        co_return;
    // Set before the first suspension, so a second call, or the destructor, does not start another
    // close.
    closed_ = true;
    server_.close();
    if (ownedConnection_) {
        auto closing = closeConnection(std::move(ownedConnection_));
        co_await closing;
    }
}

void VncSshTunnel::onNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket *socket = server_.nextPendingConnection()) {
        if (closed_) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        carry(socket);
    }
}

QCoro::Task<> VncSshTunnel::carry(QTcpSocket *socket)
{
    // The socket lives on by itself once accepted, so closing the tunnel leaves it be.
    socket->setParent(nullptr);
    QPointer<QTcpSocket> guard(socket);
    // A local copy keeps the SSH connection alive across the wait. Nothing after the co_await
    // touches the tunnel's members, as the tunnel may be gone by then.
    std::shared_ptr<ClientSshConnection> connection = connection_;
    std::unique_ptr<SshForwardChannel> opened;
    try {
        auto forwarding = connection->forwardLocal(QStringLiteral("127.0.0.1"), remotePort_);
        opened = co_await forwarding;
    } catch (const std::exception &) {
    }
    if (!guard || !opened) {
        if (guard) {
            guard->abort();
            guard->deleteLater();
        }
        // The socket vanished while the channel was opening, so the channel has no owner to go
        // with and is closed here.
        if (opened)
            closeChannel(std::move(opened));
        co_return;
    }
    // The channel belongs to the socket from here on and goes with it.
    SshForwardChannel *channel = opened.release();
    channel->setParent(socket);
    QObject::connect(channel, &SshForwardChannel::data, socket, [socket](const QByteArray &chunk) {
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->write(chunk);
    });
    QObject::connect(channel, &SshForwardChannel::closed, socket, [socket, channel] {
        // The channel has ended: it goes with the socket, not through a close of its own.
        socket->disconnect(channel);
        socket->abort();
        socket->deleteLater();
    });
    const auto readSocket = [socket, channel] {
        const QByteArray bytes = socket->readAll();
        if (!bytes.isEmpty())
            channel->write(bytes);
    };
    QObject::connect(socket, &QTcpSocket::readyRead, channel, readSocket);
    const auto endSocket = [socket, channel] {
        // Both directions are cut first, so neither handler runs again while the channel is
        // closing.
        channel->disconnect(socket);
        socket->disconnect(channel);
        // The channel leaves the socket's children so that its close can finish.
        channel->setParent(nullptr);
        closeChannel(std::unique_ptr<SshForwardChannel>(channel));
        socket->deleteLater();
    };
    QObject::connect(socket, &QTcpSocket::disconnected, channel, endSocket);
    // Bytes that arrived while the channel was opening have already had their readyRead, so they
    // are fetched by hand.
    readSocket();
    // The peer may likewise have hung up during the wait, and disconnected will not be emitted
    // again. Checking after readSocket() passes its last bytes on first.
    if (socket->state() != QAbstractSocket::ConnectedState)
        endSocket();
}
