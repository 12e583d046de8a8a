#pragma once

#include <QNetworkProxyFactory>

// Answers Qt's proxy question for every request with orvexProxyForUri: "DIRECT"
// becomes no proxy, "PROXY host:port" an HTTP proxy (plain requests go through it,
// TLS requests are tunnelled with CONNECT).
class OrvexProxyFactory : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override;

    // The proxy for one decision text of orvexProxyForUri.
    static QNetworkProxy proxyFromDecision(const QString &decision);
};
