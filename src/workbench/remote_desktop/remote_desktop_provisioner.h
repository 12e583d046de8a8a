#pragma once

#include "workbench/remote_desktop/package_proxy.h"
#include "workbench/remote_desktop/remote_desktop_progress.h"
#include "workbench/remote_desktop/remote_desktop_script.h"
#include "workbench/session/workbench_device_login.h"

#include "device_tools/ssh/client_ssh_connection.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

// Makes sure x11vnc runs on the device: runs the set-up script over SSH while the
// device's package manager may download through a proxy on this computer, reached by
// an SSH remote forward. One provisioner runs once; a retry makes a new one (and so a
// new VNC password).
class RemoteDesktopProvisioner : public QObject {
    Q_OBJECT
public:
    using Listener = std::function<void(const RemoteDesktopProgress &)>;

    struct Options {
        // The script's ports, fallback display and X socket folder.
        RemoteDesktopScript script;
        PackageProxy::Policy proxy;
    };

    explicit RemoteDesktopProvisioner(WorkbenchDeviceLogin login, QObject *parent = nullptr)
        : RemoteDesktopProvisioner(std::move(login), Options{}, parent)
    {
    }
    RemoteDesktopProvisioner(WorkbenchDeviceLogin login, Options options, QObject *parent = nullptr);
    ~RemoteDesktopProvisioner() override;

    // Starts the work (once). The listener gets `connecting`, then `installing` and
    // `starting` as they happen, and last one `ready` or `failed`, unless cancelled.
    void provision(Listener listener);
    // Stops the work: no further event, the forward and an own connection are closed.
    void cancel();

    QString vncPassword() const { return vncPassword_; }
    // For tests: whether the provisioner opened its connection, and the proxy's channels.
    bool ownsConnection() const { return ownsConnection_; }
    PackageProxy *proxy() const { return proxy_; }
    // The device's loopback port the proxy is reached on, 0 without a forward.
    int proxyPort() const { return proxyPort_; }
    bool isFinished() const { return finished_; }

Q_SIGNALS:
    // After the clean-up has run.
    void finished();

private:
    QCoro::Task<> run();
    QCoro::Task<bool> runScript(ClientSshConnection &connection, int proxyPort);
    void emitProgress(RemoteDesktopProgress progress);
    // The final event, then the clean-up.
    void end(RemoteDesktopProgress last);
    void cleanUp();

    WorkbenchDeviceLogin login_;
    Options options_;
    QString vncPassword_;
    Listener listener_;
    PackageProxy *proxy_;
    std::shared_ptr<ClientSshConnection> connection_;
    std::unique_ptr<SshRemoteForward> forward_;
    std::unique_ptr<SshProcessSession> process_;
    int proxyPort_ = 0;
    bool ownsConnection_ = false;
    bool started_ = false;
    bool cancelled_ = false;
    bool cleaningUp_ = false;
    bool finished_ = false;
};
