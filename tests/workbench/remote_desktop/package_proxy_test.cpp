/*
 * Drives a PackageProxy without any SSH connection: a FakeChannel emits request bytes as the
 * device would, and an Upstream server on loopback takes the proxy's outgoing connections. The
 * tests compare what reached the server, what was written back to the channel and how many
 * channels the proxy still holds. Relaying needs the event loop, so those checks wait with
 * spinUntil(), while the cap, the head rewriting and the address rules are checked directly.
 */
#include "support/coro_test_support.h"
#include "workbench/remote_desktop/package_proxy.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

// The package proxy with forwarded channels played in process and upstream servers on
// loopback (allowed here by a test policy; the shipped policy refuses loopback).
namespace {

// What the proxy wrote to a channel outlives the channel, which the proxy deletes.
struct ChannelRecord {
    // Collects the bytes of each write in order, so a test sees one continuous answer however the
    // proxy splits it.
    QByteArray written;
    bool closed = false;
};

// The proxy owns the channel and the test shares just its record, which stays readable after the
// proxy has deleted the channel.
class FakeChannel : public SshForwardChannel {
public:
    explicit FakeChannel(std::shared_ptr<ChannelRecord> record) : record_(std::move(record)) {}
    void write(const QByteArray &bytes) override { record_->written += bytes; }
    // Has nothing to wait for, so the record is marked closed during the call itself. Tests can
    // check it right after closeAll().
    QCoro::Task<> close() override
    {
        record_->closed = true;
        co_return;
    }
    // Emits the signal that the proxy listens to, as if the bytes had arrived from the device.
    void send(const QByteArray &bytes) { Q_EMIT data(bytes); }

private:
    std::shared_ptr<ChannelRecord> record_;
};

// An upstream server that records what each connection sent.
class Upstream : public QObject {
public:
    Upstream()
    {
        // Port 0 lets the system pick a free port, which port() then reports.
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                ++connections;
                last = socket;
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { received += socket->readAll(); });
            }
        });
    }
    int port() const { return server.serverPort(); }

    QTcpServer server;
    // Becomes null by itself when the socket is deleted, so it can be tested after a disconnect.
    QPointer<QTcpSocket> last;
    // Holds the bytes of all connections together, which is clear enough while a test opens a
    // single one.
    QByteArray received;
    int connections = 0;
};

PackageProxy::Policy loopbackPolicy()
{
    PackageProxy::Policy policy;
    policy.addressAllowed = [](const QHostAddress &) { return true; };
    policy.standardPortsOnly = false;
    return policy;
}

// The returned pointer stays valid just as long as the proxy keeps the channel. Read results from
// the record once the channel may have been closed.
FakeChannel *serve(PackageProxy &proxy, std::shared_ptr<ChannelRecord> record = std::make_shared<ChannelRecord>())
{
    auto channel = std::make_unique<FakeChannel>(record);
    FakeChannel *raw = channel.get();
    proxy.serve(std::move(channel));
    return raw;
}

// The absolute target becomes "/", Proxy-Connection is dropped, and Connection: keep-alive turns
// into Connection: close at the same place. The bytes after the blank line pass unchanged.
TEST(PackageProxy, PlainRequestInChunksGoesUpstreamRewrittenWithItsBodyBytes)
{
    Upstream upstream;
    PackageProxy proxy(loopbackPolicy());
    auto record = std::make_shared<ChannelRecord>();
    FakeChannel *channel = serve(proxy, record);
    const QByteArray target = "http://127.0.0.1:" + QByteArray::number(upstream.port());
    // This chunk ends inside the head. The blank line that completes it comes with the next chunk,
    // so the proxy has to keep the first part.
    channel->send("GET " + target + " HTTP/1.1\r\nHost: x\r\nProxy-Connection: keep-alive\r\n");
    channel->send("Connection: keep-alive\r\nAccept: */*\r\n\r\nBODY");
    ASSERT_TRUE(spinUntil([&] { return upstream.received.endsWith("BODY"); }));
    EXPECT_EQ(upstream.received,
              QByteArray("GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\nAccept: */*\r\n\r\nBODY"));

    upstream.last->write("HTTP/1.1 200 OK\r\n\r\nhello");
    // The end of the upstream connection is what makes the proxy finish the channel. The reply
    // must be written completely before that.
    upstream.last->disconnectFromHost();
    ASSERT_TRUE(spinUntil([&] { return proxy.channelCount() == 0; }));
    EXPECT_EQ(record->written, QByteArray("HTTP/1.1 200 OK\r\n\r\nhello"));
    EXPECT_TRUE(record->closed);
}

TEST(PackageProxy, ConnectOpensTheNamedPortAndRelaysBothWays)
{
    Upstream upstream;
    PackageProxy proxy(loopbackPolicy());
    auto record = std::make_shared<ChannelRecord>();
    FakeChannel *channel = serve(proxy, record);
    // TLS-HELLO arrives in the same chunk as the head, so it must be passed on to the server and
    // not lost with the parsed request.
    channel->send("CONNECT 127.0.0.1:" + QByteArray::number(upstream.port()) + " HTTP/1.1\r\nHost: y\r\n\r\nTLS-HELLO");
    ASSERT_TRUE(spinUntil([&] { return upstream.received == "TLS-HELLO"; }));
    EXPECT_EQ(record->written, QByteArray("HTTP/1.1 200 Connection established\r\n\r\n"));
    channel->send("MORE");
    upstream.last->write("REPLY");
    ASSERT_TRUE(spinUntil([&] { return upstream.received.endsWith("MORE") && record->written.endsWith("REPLY"); }));
    EXPECT_EQ(proxy.channelCount(), 1);
    // No event loop runs between this call and the next two checks, so closeAll() has to empty the
    // list and close the channel before it returns.
    proxy.closeAll();
    EXPECT_EQ(proxy.channelCount(), 0);
    EXPECT_TRUE(record->closed);
    ASSERT_TRUE(spinUntil([&] { return !upstream.last || upstream.last->state() != QAbstractSocket::ConnectedState; }));
}

// Each case must close the channel, write nothing to it and never open a connection to the
// upstream server.
TEST(PackageProxy, RefusedRequestsCloseTheChannelWithoutAnAnswer)
{
    Upstream upstream;
    const QByteArray port = QByteArray::number(upstream.port());
    struct Case {
        const char *name;
        // True runs the case with a default Policy, false with loopbackPolicy(), where the address
        // and port rules cannot be the reason for the refusal.
        bool shippedPolicy;
        QByteArray request;
    };
    const std::vector<Case> cases = {
        {"single word request line", false, "GARBAGE\r\n\r\n"},
        {"relative target", false, "GET /only/a/path HTTP/1.1\r\n\r\n"},
        {"loopback target by address", true, "CONNECT 127.0.0.1:443 HTTP/1.1\r\n\r\n"},
        {"loopback target by name", true, "GET http://localhost/ HTTP/1.1\r\n\r\n"},
        {"plain request to another port", true, "GET http://127.0.0.1:" + port + "/ HTTP/1.1\r\n\r\n"},
        {"tunnel to another port", true, "CONNECT 127.0.0.1:" + port + " HTTP/1.1\r\n\r\n"},
        {"oversized head", false, "GET http://127.0.0.1:" + port + "/ HTTP/1.1\r\nX: " + QByteArray(20000, 'a') + "\r\n\r\n"},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        PackageProxy proxy(entry.shippedPolicy ? PackageProxy::Policy{} : loopbackPolicy());
        auto record = std::make_shared<ChannelRecord>();
        // The channel pointer is used for this one call and not kept, because the proxy may delete
        // the channel as soon as it refuses the request.
        serve(proxy, record)->send(entry.request);
        ASSERT_TRUE(spinUntil([&] { return proxy.channelCount() == 0; }));
        EXPECT_TRUE(record->closed);
        EXPECT_TRUE(record->written.isEmpty());
        EXPECT_EQ(upstream.connections, 0);
    }
}

// The channels send nothing, so idle ones count towards the cap too. With a cap of 2, the third is
// turned away during serve() and the count stays at 2.
TEST(PackageProxy, ChannelsAboveTheCapAreClosedAtOnce)
{
    PackageProxy::Policy policy = loopbackPolicy();
    policy.maxChannels = 2;
    PackageProxy proxy(policy);
    serve(proxy);
    serve(proxy);
    serve(proxy);
    EXPECT_EQ(proxy.channelCount(), 2);
}

TEST(PackageProxy, RewritesThePlainRequestHead)
{
    struct Case {
        const char *name;
        QString head;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"empty path, no connection header", QStringLiteral("GET http://deb.example HTTP/1.0\r\nHost: deb.example"),
         QStringLiteral("GET / HTTP/1.0\r\nHost: deb.example\r\nConnection: close\r\n\r\n")},
        {"query kept, fragment dropped, version added",
         QStringLiteral("HEAD http://h:80/a/b?x=1#frag\r\nPROXY-CONNECTION: keep-alive\r\n\r\nConnection: Upgrade"),
         QStringLiteral("HEAD /a/b?x=1 HTTP/1.1\r\nConnection: close\r\n\r\n")},
        {"not a URI", QStringLiteral("GET justaword HTTP/1.1"), QString()},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(PackageProxy::rewriteRequest(entry.head), entry.expected);
    }
}

TEST(PackageProxy, OnlyPublicAddressesAreAllowed)
{
    const std::vector<std::pair<const char *, bool>> cases = {
        {"93.184.216.34", true},   {"2606:2800:220:1::1", true}, {"127.0.0.1", false}, {"10.1.2.3", false},
        {"172.20.0.1", false},     {"192.168.1.1", false},      {"169.254.1.1", false}, {"100.64.0.1", false},
        {"0.0.0.0", false},        {"224.0.0.1", false},        {"::1", false},        {"fe80::1", false},
        {"fd00::1", false},        {"::ffff:192.168.0.1", false}, {"::ffff:8.8.8.8", true},
    };
    for (const auto &[text, allowed] : cases)
        EXPECT_EQ(PackageProxy::isPublicAddress(QHostAddress(QString::fromLatin1(text))), allowed) << text;
}

} // namespace
