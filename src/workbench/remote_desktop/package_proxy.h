#pragma once

#include "device_tools/ssh/ssh_connection.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class PackageProxyChannel;

// The small HTTP proxy the device's package manager downloads through while the
// remote desktop is set up. Each forwarded channel is one client connection; plain
// requests go to port 80 and CONNECT tunnels to port 443 of public addresses only, so
// the device cannot reach this computer's own services or its local network.
class PackageProxy : public QObject {
    Q_OBJECT
public:
    struct Policy {
        // Whether a resolved upstream address may be contacted.
        std::function<bool(const QHostAddress &)> addressAllowed = &PackageProxy::isPublicAddress;
        // Plain requests only to 80 and CONNECT only to 443 when set.
        bool standardPortsOnly = true;
        int maxChannels = 16;
        int maxHeadBytes = 16 * 1024;
        int headTimeoutMs = 15000;
        int connectTimeoutMs = 12000;
    };

    explicit PackageProxy(QObject *parent = nullptr) : PackageProxy(Policy{}, parent) {}
    explicit PackageProxy(Policy policy, QObject *parent = nullptr);
    ~PackageProxy() override;

    // Takes over one client connection; refused (closed at once) above the channel cap.
    void serve(std::unique_ptr<SshForwardChannel> channel);
    // Closes every channel and its upstream connection.
    void closeAll();
    int channelCount() const;

    // Not loopback, link-local, private, shared, multicast or unspecified.
    static bool isPublicAddress(const QHostAddress &address);
    // The head sent upstream for a plain request: origin-form path, no proxy header,
    // and exactly "Connection: close". Empty when the target is not an absolute URI.
    static QString rewriteRequest(const QString &head);

Q_SIGNALS:
    void channelCountChanged();

private:
    friend class PackageProxyChannel;
    void forget(PackageProxyChannel *channel);

    Policy policy_;
    QList<PackageProxyChannel *> channels_;
};
