#pragma once

#include "workbench/session/workbench_device_login.h"

#include "device_tools/ssh/client_ssh_connection.h"

#include <QObject>
#include <QTcpServer>
#include <qcoro/qcorotask.h>

#include <memory>

// A listening socket on this computer's loopback address; every connection to it is
// carried through its own SSH "direct-tcpip" channel to the VNC server on the device's
// loopback address.
class VncSshTunnel : public QObject {
    Q_OBJECT
public:
    static constexpr int kRemotePort = 5901;

    // Opens a tunnel that is already accepting. A given ClientSshConnection is used and
    // never closed; otherwise the tunnel opens its own and closes it with itself.
    static QCoro::Task<std::unique_ptr<VncSshTunnel>> open(WorkbenchDeviceLogin login, int remotePort = kRemotePort);
    ~VncSshTunnel() override;

    int localPort() const { return int(server_.serverPort()); }
    bool ownsConnection() const { return ownedConnection_ != nullptr; }
    bool isListening() const { return server_.isListening(); }
    // Stops listening and closes the tunnel's own connection; connections already
    // accepted run on until their socket or channel ends.
    QCoro::Task<> close();

private:
    VncSshTunnel(std::shared_ptr<ClientSshConnection> connection, bool owned, int remotePort);
    void onNewConnection();
    QCoro::Task<> carry(QTcpSocket *socket);

    std::shared_ptr<ClientSshConnection> connection_;
    std::shared_ptr<ClientSshConnection> ownedConnection_;
    QTcpServer server_;
    int remotePort_;
    bool closed_ = false;
};
