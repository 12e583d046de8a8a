/*
 * Carries one client connection through its stages: collect the head, resolve the host, connect,
 * relay. A plain request is rewritten and sent upstream, while CONNECT is answered with a 200 and
 * becomes a byte tunnel. One timer covers the wait for the head and is then restarted to cover
 * lookup and connecting together. Failures at any stage go to close(), which runs once, detaches
 * both ends and schedules the object's deletion.
 */
#include "workbench/remote_desktop/package_proxy_channel.h"

#include <QUrl>
#include <qcoro/qcorotask.h>

namespace {

const QByteArray kHeadEnd = QByteArrayLiteral("\r\n\r\n");

// The coroutine's parameter owns the channel, so it lives until its close completes even though
// the PackageProxyChannel may be gone by then.
QCoro::Task<> closeInBackground(std::unique_ptr<SshForwardChannel> channel)
{
    auto closing = channel->close();
    co_await closing;
}

} // namespace

PackageProxyChannel::PackageProxyChannel(PackageProxy *proxy, const PackageProxy::Policy &policy,
                                         std::unique_ptr<SshForwardChannel> channel)
    : QObject(proxy), proxy_(proxy), policy_(policy), channel_(std::move(channel))
{
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, this, &PackageProxyChannel::close);
    timer_.start(policy_.headTimeoutMs);
    QObject::connect(channel_.get(), &SshForwardChannel::data, this, &PackageProxyChannel::onChannelData);
    QObject::connect(channel_.get(), &SshForwardChannel::closed, this, &PackageProxyChannel::close);
}

PackageProxyChannel::~PackageProxyChannel()
{
    // Matters when the object is deleted without close(), for example as a child of the proxy;
    // close() leaves lookupId_ at -1, so nothing is aborted twice.
    if (lookupId_ >= 0)
        QHostInfo::abortHostLookup(lookupId_);
}

void PackageProxyChannel::close()
{
    if (closed_)
        return;
    // Set before anything is torn down, so that a signal raised on the way cannot start a second
    // teardown.
    closed_ = true;
    timer_.stop();
    if (lookupId_ >= 0) {
        QHostInfo::abortHostLookup(lookupId_);
        lookupId_ = -1;
    }
    if (upstream_) {
        // Disconnected first because abort() can emit signals that lead back here.
        upstream_->disconnect(this);
        upstream_->abort();
    }
    if (channel_) {
        channel_->disconnect(this);
        closeInBackground(std::move(channel_));
    }
    proxy_->forget(this);
    // Deletion waits for the event loop, since close() is often called from a slot of this
    // object's own timer, socket or channel.
    deleteLater();
}

void PackageProxyChannel::onChannelData(const QByteArray &chunk)
{
    if (closed_)
        return;
    if (connected_) {
        // Only a CONNECT tunnel carries the client's later bytes; a plain request has
        // no body worth relaying.
        if (tunnel_)
            upstream_->write(chunk);
        return;
    }
    // The head is complete but the upstream is not connected yet: bytes wait in kept_, and the
    // channel closes if they outgrow maxHeadBytes.
    if (headDone_) {
        kept_ += chunk;
        if (kept_.size() > policy_.maxHeadBytes)
            close();
        return;
    }
    received_ += chunk;
    const qsizetype end = received_.indexOf(kHeadEnd);
    if (end < 0) {
        if (received_.size() > policy_.maxHeadBytes)
            close();
        return;
    }
    // Here the head is measured with its four-byte terminator, without the bytes behind it. With a
    // limit of 16384, a terminator starting at 16380 passes and one at 16381 closes the channel.
    if (end + kHeadEnd.size() > policy_.maxHeadBytes) {
        close();
        return;
    }
    headDone_ = true;
    kept_ = received_.mid(end + kHeadEnd.size());
    const QByteArray head = received_.left(end);
    received_.clear();
    onHeadComplete(head);
}

void PackageProxyChannel::onHeadComplete(const QByteArray &head)
{
    // Latin-1 maps each byte to one character, so header bytes outside ASCII survive the trip to
    // text and back in toLatin1().
    const QString text = QString::fromLatin1(head);
    const QStringList request = text.section(QStringLiteral("\r\n"), 0, 0).split(QLatin1Char(' '));
    if (request.size() < 2) {
        close();
        return;
    }
    if (request.at(0).toUpper() == QLatin1String("CONNECT")) {
        tunnel_ = true;
        const QStringList pieces = request.at(1).split(QLatin1Char(':'));
        bool numeric = false;
        int port = pieces.size() >= 2 ? pieces.at(1).toInt(&numeric) : 0;
        // A port that is absent or not a number counts as 443: "host" and "host:abc" both give
        // 443, while "host:8080" gives 8080 and is closed under standardPortsOnly.
        if (!numeric)
            port = 443;
        if (policy_.standardPortsOnly && port != 443) {
            close();
            return;
        }
        resolveAndConnect(pieces.at(0), port);
        return;
    }
    const QString rewritten = PackageProxy::rewriteRequest(text);
    const QUrl url(request.at(1), QUrl::StrictMode);
    const int port = url.port(80);
    // An empty rewrite also covers an invalid, relative or hostless target, so url is usable below
    // this check.
    if (rewritten.isEmpty() || (policy_.standardPortsOnly && port != 80)) {
        close();
        return;
    }
    headToSend_ = rewritten.toLatin1();
    resolveAndConnect(url.host(), port);
}

void PackageProxyChannel::resolveAndConnect(const QString &host, int port)
{
    // The range is checked here because onResolved() narrows the port to 16 bits.
    if (host.isEmpty() || port <= 0 || port > 65535) {
        close();
        return;
    }
    timer_.start(policy_.connectTimeoutMs);
    lookupId_ = QHostInfo::lookupHost(host, this, [this, port](const QHostInfo &info) {
        // The lookup is over, so a later close() must not try to abort it.
        lookupId_ = -1;
        onResolved(info, port);
    });
}

void PackageProxyChannel::onResolved(const QHostInfo &info, int port)
{
    if (closed_)
        return;
    const QList<QHostAddress> addresses = info.addresses();
    // Every address the name gives must be allowed, and the one checked is the one
    // contacted, so a name cannot point the proxy at this computer or its network.
    if (info.error() != QHostInfo::NoError || addresses.isEmpty()) {
        close();
        return;
    }
    for (const QHostAddress &address : addresses) {
        if (!policy_.addressAllowed(address)) {
            close();
            return;
        }
    }
    // Prefers the first IPv4 address and falls back to the first address of whatever kind.
    QHostAddress chosen = addresses.first();
    for (const QHostAddress &address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            chosen = address;
            break;
        }
    }
    upstream_ = new QTcpSocket(this);
    QObject::connect(upstream_, &QTcpSocket::connected, this, &PackageProxyChannel::onUpstreamConnected);
    QObject::connect(upstream_, &QTcpSocket::readyRead, this, [this] {
        if (channel_)
            channel_->write(upstream_->readAll());
    });
    QObject::connect(upstream_, &QTcpSocket::disconnected, this, &PackageProxyChannel::close);
    // An upstream that simply closes its end is also reported as an error, so what is already
    // buffered is passed to the client before close() aborts the socket.
    QObject::connect(upstream_, &QTcpSocket::errorOccurred, this, [this] {
        if (channel_ && upstream_->bytesAvailable() > 0)
            channel_->write(upstream_->readAll());
        close();
    });
    upstream_->connectToHost(chosen, quint16(port));
}

void PackageProxyChannel::onUpstreamConnected()
{
    // From here on no timeout applies; the relay lasts until one side closes.
    timer_.stop();
    connected_ = true;
    if (tunnel_)
        channel_->write(QByteArrayLiteral("HTTP/1.1 200 Connection established\r\n\r\n"));
    else
        upstream_->write(headToSend_);
    // Goes after the rewritten head, so the upstream receives the client's bytes in their original
    // order.
    if (!kept_.isEmpty())
        upstream_->write(kept_);
    kept_.clear();
}
