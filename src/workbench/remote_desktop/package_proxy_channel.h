#pragma once

#include "workbench/remote_desktop/package_proxy.h"

#include <QByteArray>
#include <QHostInfo>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

// One client connection of the package proxy: collects the request head, opens the
// upstream connection it names (after checking where it resolves) and relays. Any
// failure closes this channel alone, without an HTTP answer.
class PackageProxyChannel : public QObject {
    Q_OBJECT
public:
    PackageProxyChannel(PackageProxy *proxy, const PackageProxy::Policy &policy,
                        std::unique_ptr<SshForwardChannel> channel);
    ~PackageProxyChannel() override;

    // Ends the channel and the upstream connection; the proxy forgets it.
    void close();

private:
    void onChannelData(const QByteArray &chunk);
    void onHeadComplete(const QByteArray &head);
    void resolveAndConnect(const QString &host, int port);
    void onResolved(const QHostInfo &info, int port);
    void onUpstreamConnected();

    PackageProxy *proxy_;
    PackageProxy::Policy policy_;
    std::unique_ptr<SshForwardChannel> channel_;
    QTcpSocket *upstream_ = nullptr;
    QTimer timer_;
    QByteArray received_;
    QByteArray kept_;
    QByteArray headToSend_;
    bool headDone_ = false;
    bool tunnel_ = false;
    bool connected_ = false;
    bool closed_ = false;
    int lookupId_ = -1;
};
