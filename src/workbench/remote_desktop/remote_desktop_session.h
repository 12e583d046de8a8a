#pragma once

#include "workbench/remote_desktop/remote_desktop_provisioner.h"
#include "workbench/remote_desktop/remote_desktop_session_state.h"
#include "workbench/remote_desktop/rfb_client.h"
#include "workbench/remote_desktop/vnc_ssh_tunnel.h"
#include "workbench/session/workbench_device_login.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

// The remote desktop of one connected device: prepares the device's VNC server, opens
// the SSH tunnel to it and owns the RFB client that connects through it. The product
// workbench creates one per device (from the device's login and shared connection)
// and disposes of it when the user leaves the device.
class RemoteDesktopSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Remote desktop sessions are created by the device workbench.")
    Q_PROPERTY(RemoteDesktopSessionState::Value state READ state NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(RfbClient *client READ client NOTIFY changed)
    Q_PROPERTY(QString address READ address CONSTANT)

public:
    // Where the device's VNC server listens and how it is set up (tests change them).
    struct Options {
        RemoteDesktopProvisioner::Options provisioner;
        int vncPort = VncSshTunnel::kRemotePort;
    };

    explicit RemoteDesktopSession(WorkbenchDeviceLogin login, QObject *parent = nullptr)
        : RemoteDesktopSession(std::move(login), defaultOptions(), parent)
    {
    }
    RemoteDesktopSession(WorkbenchDeviceLogin login, Options options, QObject *parent = nullptr);
    ~RemoteDesktopSession() override;

    // What sessions made without options use: the device's own port and folders, unless
    // a test rig has set others (it sets none again when it ends).
    static Options defaultOptions();
    static void setDefaultOptions(std::optional<Options> options);

    // The first call prepares the device; later calls do nothing.
    Q_INVOKABLE void start();
    // Prepares again from the start (a new VNC password), unless a preparation runs.
    Q_INVOKABLE void retry();
    // Ends the provisioning, the client and the tunnel; nothing changes afterwards.
    void dispose();

    RemoteDesktopSessionState::Value state() const { return state_; }
    QString message() const { return message_; }
    RfbClient *client() const { return client_; }
    QString address() const { return login_.host; }
    bool isBusy() const { return busy_; }
    bool isDisposed() const { return disposed_; }
    // For tests: the current tunnel and provisioner, or none.
    VncSshTunnel *tunnel() const { return tunnel_.get(); }
    RemoteDesktopProvisioner *provisioner() const { return provisioner_; }

Q_SIGNALS:
    void changed();

private:
    void run();
    void onProgress(const RemoteDesktopProgress &progress, const QString &vncPassword);
    QCoro::Task<> openTunnel(QString vncPassword);
    void fail(const QString &message);
    void teardown();
    void dropClient();
    void notify();

    WorkbenchDeviceLogin login_;
    Options options_;
    RemoteDesktopSessionState::Value state_ = RemoteDesktopSessionState::Preparing;
    QString message_;
    QPointer<RfbClient> client_;
    QPointer<RemoteDesktopProvisioner> provisioner_;
    std::unique_ptr<VncSshTunnel> tunnel_;
    bool busy_ = false;
    bool started_ = false;
    bool disposed_ = false;
    bool openingTunnel_ = false;
    int generation_ = 0;
};
