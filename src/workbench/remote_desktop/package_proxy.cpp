/*
 * Hands each forwarded SSH channel to a PackageProxyChannel and keeps the list of those still
 * open. A channel carries its own connection from request to end and calls forget() when it
 * closes, which is how the list shrinks. The two static functions hold the rules the channels
 * apply: which upstream addresses count as public, and how a plain proxy request is rewritten for
 * the origin server.
 */
#include "workbench/remote_desktop/package_proxy.h"

#include "workbench/remote_desktop/package_proxy_channel.h"

#include <QUrl>

PackageProxy::PackageProxy(Policy policy, QObject *parent) : QObject(parent), policy_(std::move(policy)) {}

PackageProxy::~PackageProxy()
{
    // Must run here, while channels_ still exists: the QObject base deletes the child channels
    // only after this class's members are gone.
    closeAll();
}

void PackageProxy::serve(std::unique_ptr<SshForwardChannel> channel)
{
    auto *served = new PackageProxyChannel(this, policy_, std::move(channel));
    // Listed before the cap is checked, because close() removes the entry through forget(). With a
    // cap of 16, the 17th channel is added, closed and taken out again, leaving 16.
    channels_.append(served);
    if (channels_.size() > policy_.maxChannels)
        served->close();
    Q_EMIT channelCountChanged();
}

void PackageProxy::closeAll()
{
    // Iterates over a copy, since each close() removes its channel from channels_.
    const QList<PackageProxyChannel *> open = channels_;
    for (PackageProxyChannel *channel : open)
        channel->close();
}

int PackageProxy::channelCount() const { return int(channels_.size()); }

void PackageProxy::forget(PackageProxyChannel *channel)
{
    if (channels_.removeOne(channel))
        Q_EMIT channelCountChanged();
}

bool PackageProxy::isPublicAddress(const QHostAddress &address)
{
    if (address.isNull() || address.isLoopback() || address.isLinkLocal() || address.isMulticast() ||
        address.isBroadcast() || address.isSiteLocal() || address.isUniqueLocalUnicast())
        return false;
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4); // IPv4-mapped IPv6 too
    if (isV4) {
        const auto in = [v4](quint32 network, int bits) { return (v4 >> (32 - bits)) == (network >> (32 - bits)); };
        return !(in(0x00000000, 8) || in(0x0A000000, 8) || in(0x7F000000, 8) || in(0x64400000, 10) ||
                 in(0xA9FE0000, 16) || in(0xAC100000, 12) || in(0xC0A80000, 16) || in(0xC0000000, 24) ||
                 in(0xE0000000, 3));
    }
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    const Q_IPV6ADDR v6 = address.toIPv6Address();
    // ::/8 (unspecified, compatible forms) and the NAT64 / 6to4 forms that embed an IPv4 address.
    if (v6[0] == 0 || (v6[0] == 0x20 && v6[1] == 0x02) || (v6[0] == 0x00 && v6[1] == 0x64))
        return false;
    return true;
}

QString PackageProxy::rewriteRequest(const QString &head)
{
    const QStringList lines = head.split(QStringLiteral("\r\n"));
    const QStringList request = lines.value(0).split(QLatin1Char(' '));
    if (request.size() < 2)
        return {};
    const QUrl url(request.at(1), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return {};
    QString target = url.path(QUrl::FullyEncoded);
    if (target.isEmpty())
        target = QStringLiteral("/");
    if (url.hasQuery())
        target += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    QStringList out{request.at(0) + QLatin1Char(' ') + target + QLatin1Char(' ') +
                    (request.size() >= 3 ? request.at(2) : QStringLiteral("HTTP/1.1"))};
    bool sawConnection = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.isEmpty())
            continue;
        const QString lower = line.toLower();
        if (lower.startsWith(QLatin1String("proxy-connection:")))
            continue;
        if (lower.startsWith(QLatin1String("connection:"))) {
            out.append(QStringLiteral("Connection: close"));
            sawConnection = true;
            continue;
        }
        out.append(line);
    }
    // The upstream must end the connection after one response, because the channel does not relay
    // a second plain request.
    if (!sawConnection)
        out.append(QStringLiteral("Connection: close"));
    // The head arrives without its closing blank line, so it is put back here.
    return out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n");
}
