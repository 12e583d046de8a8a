#include "products/portals/resource_catalog_exception.h"
#include "products/portals/resource_catalog_loader.h"

#include "fixtures/http/loopback_http_server.h"
#include "support/await_task.h"
#include "products/portals/course_catalog_page.h"

#include <QFile>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

// Points the course site at a loopback server for one test.
class CourseSiteOverride {
public:
    explicit CourseSiteOverride(const QUrl &base)
        : saved_(qgetenv("ORVEXDECK_COURSE_BASE_URL"))
        , wasSet_(qEnvironmentVariableIsSet("ORVEXDECK_COURSE_BASE_URL"))
    {
        qputenv("ORVEXDECK_COURSE_BASE_URL", base.toString().toUtf8());
    }
    ~CourseSiteOverride()
    {
        if (wasSet_)
            qputenv("ORVEXDECK_COURSE_BASE_URL", saved_);
        else
            qunsetenv("ORVEXDECK_COURSE_BASE_URL");
    }

private:
    QByteArray saved_;
    bool wasSet_;
};

LoopbackHttpServer::Response htmlAnswer(int status, QByteArray body)
{
    LoopbackHttpServer::Response response;
    response.status = status;
    response.body = std::move(body);
    response.contentType = "text/html; charset=utf-8";
    return response;
}

ResourceCatalogException loadFailure(std::chrono::milliseconds limit = std::chrono::seconds(12))
{
    try {
        awaitTask(loadResourceCatalog(limit));
    } catch (const ResourceCatalogException &e) {
        return e;
    }
    throw std::runtime_error("the load did not fail");
}

} // namespace

TEST(ResourceCatalogLoaderTest, FetchesTheCataloguePageWithItsHeadersAndResolvesAgainstIt)
{
    LoopbackHttpServer server;
    server.route(QStringLiteral("/course.html"), htmlAnswer(200, catalogPage()));
    CourseSiteOverride site(server.baseUrl());

    const QList<ResourceCatalogCategory> categories = awaitTask(loadResourceCatalog());
    ASSERT_EQ(categories.size(), 3);
    EXPECT_EQ(categories[0].groups[0].products[0].detailUri, server.url(QStringLiteral("/course-detail/11.html")));
    EXPECT_EQ(categories[0].groups[0].products[0].imageUrl, QStringLiteral("http://cdn.orvexdeck.example/p/11.png"))
        << "a protocol-relative picture takes the course site's scheme";

    ASSERT_EQ(server.requests().size(), 1);
    const LoopbackHttpServer::Recorded &request = server.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.headers.value("user-agent"), "OrvexDeck/1.0 (+https://www.orvexdeck.example)");
    EXPECT_EQ(request.headers.value("accept"), "text/html,application/xhtml+xml");
}

TEST(ResourceCatalogLoaderTest, ReportsEachKindOfFailureWithTheAddress)
{
    LoopbackHttpServer server;
    CourseSiteOverride site(server.baseUrl());
    const QUrl address = server.url(QStringLiteral("/course.html"));

    const struct {
        const char *name;
        int status;
        QByteArray body;
        ResourceCatalogException::Kind kind;
        const char *message;
    } cases[] = {
        {"not found", 404, catalogPage(), ResourceCatalogException::Kind::Http, "Course catalog returned HTTP 404."},
        {"server error", 503, QByteArray(), ResourceCatalogException::Kind::Http, "Course catalog returned HTTP 503."},
        {"an empty answer", 204, QByteArray(), ResourceCatalogException::Kind::Http,
         "Course catalog returned HTTP 204."},
        {"malformed UTF-8", 200, catalogPage().replace("课程中心", "\xe8\xaf\xbe\xff\xfe"), ResourceCatalogException::Kind::Encoding,
         nullptr},
        {"a truncated UTF-8 sequence at the end", 200, catalogPage() + "\xe4\xb8", ResourceCatalogException::Kind::Encoding, nullptr},
        {"a page without the catalogue", 200, QByteArray("<html><body>维护中</body></html>"), ResourceCatalogException::Kind::Format,
         "Course catalog DOM was not found."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.route(QStringLiteral("/course.html"), htmlAnswer(c.status, c.body));
        const ResourceCatalogException failure = loadFailure();
        EXPECT_EQ(failure.kind(), c.kind);
        if (c.message)
            EXPECT_EQ(failure.message(), QString::fromUtf8(c.message));
        if (c.kind != ResourceCatalogException::Kind::Format)
            EXPECT_EQ(failure.address(), address);
    }
}

TEST(ResourceCatalogLoaderTest, ConnectionFailuresAndSilentServersFailTheLoad)
{
    // A port that was just free: nothing listens there.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    {
        CourseSiteOverride site(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort)));
        EXPECT_EQ(loadFailure().kind(), ResourceCatalogException::Kind::Network);
    }

    LoopbackHttpServer server;
    LoopbackHttpServer::Response stalled = htmlAnswer(200, catalogPage());
    stalled.stallAfter = 100;
    server.route(QStringLiteral("/course.html"), stalled);
    CourseSiteOverride site(server.baseUrl());
    const ResourceCatalogException timedOut = loadFailure(std::chrono::milliseconds(300));
    EXPECT_EQ(timedOut.kind(), ResourceCatalogException::Kind::Network);
    EXPECT_EQ(timedOut.message(), QStringLiteral("课程目录请求超时。"));
}
