#include "network/orvex_proxy_factory.h"

#include "network/orvex_proxy.h"

QList<QNetworkProxy> OrvexProxyFactory::queryProxy(const QNetworkProxyQuery &query)
{
    return {proxyFromDecision(orvexProxyForUri(query.url()))};
}

QNetworkProxy OrvexProxyFactory::proxyFromDecision(const QString &decision)
{
    const QString prefix = QStringLiteral("PROXY ");
    if (!decision.startsWith(prefix))
        return QNetworkProxy(QNetworkProxy::NoProxy);

    const QString address = decision.mid(prefix.size());
    const qsizetype colon = address.lastIndexOf(u':');
    QString host = address.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    // A port that is not a number gives 0, so the request fails when it connects,
    // which is where a malformed proxy variable is reported.
    const quint16 port = address.mid(colon + 1).toUShort();
    return QNetworkProxy(QNetworkProxy::HttpProxy, host, port);
}
