#include "network/orvex_http_client.h"
#include "network/orvex_proxy.h"
#include "network/orvex_proxy_factory.h"

#include "support/coro_test_support.h"

#include <QHash>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

// A loopback HTTP peer that records the request line of every request and answers
// each with a fixed body. Acting as a proxy, it sees absolute-form request lines
// ("GET http://host:port/path") and CONNECT requests.
class CannedHttpPeer : public QObject {
public:
    explicit CannedHttpPeer(QByteArray body) : body_(std::move(body))
    {
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] { acceptAll(); });
        server_.listen(QHostAddress::LocalHost);
    }

    quint16 port() const { return server_.serverPort(); }
    const QList<QByteArray> &requestLines() const { return requestLines_; }

private:
    void acceptAll()
    {
        while (QTcpSocket *socket = server_.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void read(QTcpSocket *socket)
    {
        QByteArray &pending = pending_[socket];
        pending += socket->readAll();
        const qsizetype headerEnd = pending.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        requestLines_.append(pending.left(pending.indexOf("\r\n")));
        pending_.remove(socket);
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: "
                      + QByteArray::number(body_.size()) + "\r\n\r\n" + body_);
        socket->disconnectFromHost();
    }

    QByteArray body_;
    QTcpServer server_;
    QHash<QTcpSocket *, QByteArray> pending_;
    QList<QByteArray> requestLines_;
};

OrvexProxyEnvironment proxyEnvironment(std::initializer_list<std::pair<QString, QString>> variables)
{
    OrvexProxyEnvironment environment;
    for (const auto &[name, value] : variables)
        environment.variables.insert(name, value);
    return environment;
}

struct Fetched {
    QNetworkReply::NetworkError error;
    QByteArray body;
};

Fetched fetch(QNetworkAccessManager &client, const QUrl &url)
{
    std::unique_ptr<QNetworkReply> reply(client.get(QNetworkRequest(url)));
    spinUntil([&] { return reply->isFinished(); });
    return {reply->error(), reply->readAll()};
}

class HttpClientProxy : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(proxy_.port(), 0);
        ASSERT_NE(target_.port(), 0);
    }
    void TearDown() override { setOrvexProxyEnvironmentForTesting(std::nullopt); }

    QString proxyUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(proxy_.port()); }
    QUrl targetUrl(const char *scheme = "http") const
    {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2/ping").arg(QLatin1String(scheme)).arg(target_.port()));
    }

    CannedHttpPeer proxy_{"proxied"};
    CannedHttpPeer target_{"direct"};
};

TEST_F(HttpClientProxy, PlainRequestGoesThroughTheConfiguredProxy)
{
    setOrvexProxyEnvironmentForTesting(proxyEnvironment({{"http_proxy", proxyUrl()}}));
    auto client = createOrvexHttpClient();

    const Fetched fetched = fetch(*client, targetUrl());

    EXPECT_EQ(fetched.error, QNetworkReply::NoError);
    EXPECT_EQ(fetched.body, "proxied");
    ASSERT_EQ(proxy_.requestLines().size(), 1);
    EXPECT_EQ(proxy_.requestLines().first(), "GET " + targetUrl().toEncoded() + " HTTP/1.1");
    EXPECT_TRUE(target_.requestLines().isEmpty());
}

TEST_F(HttpClientProxy, NoProxyHostIsReachedDirectly)
{
    setOrvexProxyEnvironmentForTesting(
        proxyEnvironment({{"http_proxy", proxyUrl()}, {"no_proxy", QStringLiteral("localhost,127.0.0.1")}}));
    auto client = createOrvexHttpClient();

    const Fetched fetched = fetch(*client, targetUrl());

    EXPECT_EQ(fetched.body, "direct");
    EXPECT_TRUE(proxy_.requestLines().isEmpty());
}

TEST_F(HttpClientProxy, DecisionIsTakenAgainForEveryRequest)
{
    auto client = createOrvexHttpClient();

    setOrvexProxyEnvironmentForTesting(proxyEnvironment({{"http_proxy", proxyUrl()}}));
    EXPECT_EQ(fetch(*client, targetUrl()).body, "proxied");

    setOrvexProxyEnvironmentForTesting(proxyEnvironment({}));
    EXPECT_EQ(fetch(*client, targetUrl()).body, "direct");
}

TEST_F(HttpClientProxy, TlsRequestIsTunnelledThroughTheHttpsProxy)
{
    setOrvexProxyEnvironmentForTesting(proxyEnvironment({{"HTTPS_PROXY", proxyUrl()}}));
    auto client = createOrvexHttpClient();

    // The canned peer answers CONNECT with a body instead of a tunnel, so the
    // request fails; what matters is that the tunnel was asked of the proxy.
    fetch(*client, targetUrl("https"));

    ASSERT_FALSE(proxy_.requestLines().isEmpty());
    EXPECT_EQ(proxy_.requestLines().first(), QByteArray("CONNECT 127.0.0.1:") + QByteArray::number(target_.port()) + " HTTP/1.1");
    EXPECT_TRUE(target_.requestLines().isEmpty());
}

TEST(OrvexProxyFactoryDecision, MapsDecisionTextsToQtProxies)
{
    const QNetworkProxy direct = OrvexProxyFactory::proxyFromDecision(QStringLiteral("DIRECT"));
    EXPECT_EQ(direct.type(), QNetworkProxy::NoProxy);

    const QNetworkProxy named = OrvexProxyFactory::proxyFromDecision(QStringLiteral("PROXY proxy.lan:3128"));
    EXPECT_EQ(named.type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(named.hostName(), QStringLiteral("proxy.lan"));
    EXPECT_EQ(named.port(), 3128);

    const QNetworkProxy ipv6 = OrvexProxyFactory::proxyFromDecision(QStringLiteral("PROXY [fd00::1]:1080"));
    EXPECT_EQ(ipv6.type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(ipv6.hostName(), QStringLiteral("fd00::1"));
    EXPECT_EQ(ipv6.port(), 1080);
}

} // namespace
