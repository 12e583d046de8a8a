/*
 * Runs the online catalog source against a local HTTP server, a temporary cache folder and a
 * built-in manifest held in memory. Loading a catalog tries the download first, then the cached
 * copy, then the built-in one, and the tests break these steps in turn and look at which product
 * id comes out. Firmware segments take another path: built-in ones are read locally, the others
 * come from a blob cache keyed by digest or from the network. Routes and cache files must be in
 * place before the load that uses them.
 */
#include "embedded/catalog/embedded_catalog_format_exception.h"
#include "embedded/catalog/embedded_firmware_blob_cache.h"
#include "embedded/catalog/embedded_firmware_unavailable_exception.h"
#include "embedded/catalog/oss_embedded_catalog_source.h"

#include "fixtures/http/loopback_http_server.h"
#include "support/await_task.h"
#include "support/json_fixture_text.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

// The product id tells a test which catalog won, and the version decides whether built-in data is
// merged in. The single target carries a firmware with a path under assets/embedded/firmwares/, so
// the catalog is valid as it stands and can also serve as the built-in side of a merge.
Json catalogWithProduct(const char *productId, int version)
{
    return Json{{"version", version},
                {"series", Json::array({Json{
                               {"id", "s"},
                               {"title", "S"},
                               {"products", Json::array({Json{
                                                {"id", productId},
                                                {"title", productId},
                                                {"targets", Json::array({Json{
                                                                {"id", "t"},
                                                                {"title", "T"},
                                                                {"chip", "esp32"},
                                                                {"firmwares", Json::array({Json{
                                                                                  {"id", "f"},
                                                                                  {"name", "F"},
                                                                                  {"segments", Json::array({Json{
                                                                                                   {"offset", 0},
                                                                                                   {"path", "assets/embedded/firmwares/esp32/devkit-demo-app.bin"}}})}}})}}})}}})}}})}};
}


// A file that cannot be opened gives empty bytes, so comparing with expected content fails instead
// of stopping the test.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// value(0) gives a null pointer for an empty list, so a catalog without products yields an empty
// string and not a crash. The catalog pointer itself must not be null.
QString firstProductId(const EmbeddedCatalogPtr &catalog)
{
    return catalog->allProducts().value(0) ? catalog->allProducts().value(0)->id : QString();
}

// A port where nothing listens.
QUrl refusedBase()
{
    QTcpServer probe;
    // Port 0 lets the system choose a free port. The number has to be read before close(), after
    // which serverPort() gives 0.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

class OssEmbeddedCatalogSourceTest : public ::testing::Test {
protected:
    // Sources made in one test share the server, the cache folder and the built-in manifest. The
    // lambdas refer to the fixture, so a source must not outlive it, and they read the manifest
    // when called, so a test may change it up to the load.
    std::unique_ptr<OssEmbeddedCatalogSource> sourceAt(const QUrl &base, std::chrono::milliseconds timeout = 15s)
    {
        OssEmbeddedCatalogSource::Options options;
        options.baseUrl = base.toString() + QStringLiteral("/bucket/");
        // In a coroutine lambda the captured this lives in the closure, not in the coroutine
        // frame, so the closure has to stay alive until the task is done.
        options.manifestLoader = [this]() -> QCoro::Task<QByteArray> { co_return QByteArray(bundled); };
        options.cacheDirProvider = [this] { return cache.path(); };
        options.timeout = timeout;
        return std::make_unique<OssEmbeddedCatalogSource>(options);
    }
    QString cachedCatalog() const { return QDir(cache.path()).filePath(QStringLiteral("catalog.json")); }
    QString blobOf(const QString &digest) const { return QDir(cache.path()).filePath(QStringLiteral("blobs/") + digest + ".bin"); }

    // Gives the message of a failed load, or nothing when the load succeeds, so an unexpected
    // success cannot equal an expected message. Other exception types pass through and fail the
    // test.
    std::optional<QString> segmentFailure(OssEmbeddedCatalogSource &source, const EmbeddedFirmwareSegment &segment)
    {
        try {
            awaitTask(source.loadFirmwareSegment(segment));
        } catch (const EmbeddedFirmwareUnavailableException &error) {
            return error.message();
        }
        return std::nullopt;
    }

    // The digest is taken from the bytes given here, not from what the server sends, so a route
    // with other content produces a checksum failure.
    EmbeddedFirmwareSegment remoteSegment(const QString &path, const QByteArray &bytes)
    {
        EmbeddedFirmwareSegment segment;
        // The remote/ prefix keeps the path out of assets/embedded/firmwares/, so the segment is
        // not read as a built-in one.
        segment.path = QStringLiteral("remote/") + path;
        segment.url = server.url(path).toString();
        segment.sha256 = EmbeddedFirmwareBlobCache::digestOf(bytes);
        return segment;
    }

    LoopbackHttpServer server;
    QTemporaryDir cache;
    // Version 5 is the yardstick for the downloads: 7 is newer, 3 is older and gets merged, and
    // another 5 is used as it is.
    QByteArray bundled = textOf(catalogWithProduct("built-in", 5));
};

} // namespace

TEST_F(OssEmbeddedCatalogSourceTest, GoodDownloadIsUsedAndCachedAsReceived)
{
    // The indented form shows that the cache holds the received bytes and not JSON written out
    // again, which would most likely be laid out differently.
    const QByteArray body = QByteArray::fromStdString(catalogWithProduct("online", 7).dump(2));
    server.route(QStringLiteral("/bucket/catalog.json"), {200, body, "application/json"});
    auto source = sourceAt(server.baseUrl());
    EXPECT_EQ(source->catalogUri(), server.url(QStringLiteral("/bucket/catalog.json")));
    EXPECT_EQ(firstProductId(awaitTask(source->loadCatalog())), QStringLiteral("online"));
    EXPECT_EQ(readFile(cachedCatalog()), body);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].method, "GET");
}

TEST_F(OssEmbeddedCatalogSourceTest, FailedDownloadsFallBackToTheCacheWithoutTouchingIt)
{
    const QByteArray cached = textOf(catalogWithProduct("cached", 7));
    struct Case {
        const char *name;
        LoopbackHttpServer::Response response;
    };
    // Each case fails at another stage: the HTTP status, the JSON syntax, the catalog rules and
    // the time-out. The third is well-formed and has a newer version 9, but its series lacks what
    // the catalog needs.
    const Case cases[] = {
        {"404", {404, "missing", "text/plain"}},
        {"bad JSON", {200, "{\"series\": [", "application/json"}},
        {"breaks a catalog rule", {200, R"({"version": 9, "series": [{"id": "s"}]})", "application/json"}},
        {"stalled body", [] {
             LoopbackHttpServer::Response stalled{200, textOf(catalogWithProduct("late", 7)), "application/json"};
             // The server sends 10 bytes and then goes quiet, so the 500 ms time-out given below
             // has to end the download.
             stalled.stallAfter = 10;
             return stalled;
         }()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cache is written anew and a new source is made for each case, so nothing left by the
        // previous case can answer.
        writeTestFile(cachedCatalog(), cached);
        server.route(QStringLiteral("/bucket/catalog.json"), c.response);
        auto source = sourceAt(server.baseUrl(), 500ms);
        EXPECT_EQ(firstProductId(awaitTask(source->loadCatalog())), QStringLiteral("cached"));
        EXPECT_EQ(readFile(cachedCatalog()), cached) << "the cache is left as it was";
    }
}

TEST_F(OssEmbeddedCatalogSourceTest, WithoutNetworkOrCacheTheBuiltInCatalogIsKept)
{
    server.route(QStringLiteral("/bucket/catalog.json"), {503, "busy", "text/plain"});
    auto source = sourceAt(server.baseUrl());
    const EmbeddedCatalogPtr first = awaitTask(source->loadCatalog());
    EXPECT_EQ(firstProductId(first), QStringLiteral("built-in"));
    // The same pointer shows that this source keeps the built-in catalog once it has settled on
    // it; the request count below confirms that the second load did not ask the server again.
    EXPECT_EQ(awaitTask(source->loadCatalog()).get(), first.get());
    EXPECT_EQ(server.requestCount(QStringLiteral("/bucket/catalog.json")), 1) << "no second network attempt";
    EXPECT_FALSE(QFile::exists(cachedCatalog()));

    // A refused connection must end the same way as the 503 answer above, so both an HTTP error
    // and a missing server are covered.
    auto offline = sourceAt(refusedBase());
    EXPECT_EQ(firstProductId(awaitTask(offline->loadCatalog())), QStringLiteral("built-in"));
}

TEST_F(OssEmbeddedCatalogSourceTest, UnreadableCacheFallsBackToTheBuiltInCatalog)
{
    writeTestFile(cachedCatalog(), "not json");
    auto source = sourceAt(refusedBase());
    EXPECT_EQ(firstProductId(awaitTask(source->loadCatalog())), QStringLiteral("built-in"));
}

TEST_F(OssEmbeddedCatalogSourceTest, BrokenBuiltInCatalogReachesTheCaller)
{
    // This is valid JSON, but series is a number. With no server and no cache nothing is left to
    // fall back on, so the format error goes to the caller.
    bundled = R"({"series": 1})";
    auto source = sourceAt(refusedBase());
    EXPECT_THROW(awaitTask(source->loadCatalog()), EmbeddedCatalogFormatException);
}

TEST_F(OssEmbeddedCatalogSourceTest, OlderDownloadGetsTheBuiltInFirmwareOfItsEmptyProduct)
{
    // The product id must match the built-in one for its targets to be taken over, and version 3
    // is below the built-in 5.
    Json online = catalogWithProduct("built-in", 3);
    online["series"][0]["products"][0]["targets"] = Json::array();
    server.route(QStringLiteral("/bucket/catalog.json"), {200, textOf(online), "application/json"});
    auto source = sourceAt(server.baseUrl());
    const EmbeddedCatalogPtr catalog = awaitTask(source->loadCatalog());
    ASSERT_EQ(catalog->allProducts().size(), 1);
    EXPECT_TRUE(catalog->allProducts()[0]->flashSupported());
    // Keeping the text as received means the stored copy still has version 3 and empty targets,
    // without built-in data mixed in.
    EXPECT_EQ(readFile(cachedCatalog()), textOf(online)) << "cached before the merge";

    // Same version: the download is used as it is, and its empty targets break it.
    Json sameVersion = online;
    sameVersion["version"] = 5;
    server.route(QStringLiteral("/bucket/catalog.json"), {200, textOf(sameVersion), "application/json"});
    // The first half left its download in the cache; without removing it, the check at the end
    // that no file was written could not hold.
    QFile::remove(cachedCatalog());
    auto second = sourceAt(server.baseUrl());
    EXPECT_EQ(firstProductId(awaitTask(second->loadCatalog())), QStringLiteral("built-in"));
    EXPECT_FALSE(QFile::exists(cachedCatalog()));
}

TEST_F(OssEmbeddedCatalogSourceTest, SegmentsAreDownloadedVerifiedAndCachedByDigest)
{
    const QByteArray image(5000, 'x');
    server.route(QStringLiteral("/fw/app.bin"), {200, image});
    auto source = sourceAt(server.baseUrl());
    const EmbeddedFirmwareSegment segment = remoteSegment(QStringLiteral("/fw/app.bin"), image);

    EXPECT_EQ(awaitTask(source->loadFirmwareSegment(segment)), image);
    // The blob file is named after the digest, so its content can be checked against its own name
    // on later loads.
    EXPECT_EQ(readFile(blobOf(*segment.sha256)), image);
    EXPECT_EQ(awaitTask(source->loadFirmwareSegment(segment)), image);
    EXPECT_EQ(server.requestCount(QStringLiteral("/fw/app.bin")), 1) << "the second load is a cache hit";

    // A damaged blob is deleted and the segment downloaded again.
    writeTestFile(blobOf(*segment.sha256), "damaged");
    // The bytes "damaged" do not match the digest, so the count rises from 1 to 2 and a good blob
    // is written again.
    EXPECT_EQ(awaitTask(source->loadFirmwareSegment(segment)), image);
    EXPECT_EQ(server.requestCount(QStringLiteral("/fw/app.bin")), 2);
    EXPECT_EQ(readFile(blobOf(*segment.sha256)), image);

    // A damaged blob whose download then fails leaves no copy.
    writeTestFile(blobOf(*segment.sha256), "damaged");
    server.route(QStringLiteral("/fw/app.bin"), {500, "oops", "text/plain"});
    // The damaged blob is neither returned as a substitute nor kept when the server answers 500.
    EXPECT_EQ(segmentFailure(*source, segment), QStringLiteral("固件下载失败，请稍后重试。"));
    EXPECT_FALSE(QFile::exists(blobOf(*segment.sha256)));
}

TEST_F(OssEmbeddedCatalogSourceTest, SegmentFailuresHaveTheirMessages)
{
    // The messages separate the causes: an error status says to try later, a broken or impossible
    // connection says to check the network, and a wrong digest has its own text.
    auto source = sourceAt(server.baseUrl(), 800ms);
    const QByteArray image("image bytes");

    // Without a url and a digest there is nothing to download, so the message asks for a newer
    // catalog.
    EmbeddedFirmwareSegment unpublished;
    unpublished.path = QStringLiteral("a.bin");
    EXPECT_EQ(segmentFailure(*source, unpublished), QStringLiteral("该固件暂未发布到云端，请更新固件目录后重试。"));

    EXPECT_EQ(segmentFailure(*source, remoteSegment(QStringLiteral("/missing.bin"), image)),
              QStringLiteral("固件下载失败，请稍后重试。"));

    server.route(QStringLiteral("/wrong.bin"), {200, "other bytes"});
    const EmbeddedFirmwareSegment wrong = remoteSegment(QStringLiteral("/wrong.bin"), image);
    EXPECT_EQ(segmentFailure(*source, wrong), QStringLiteral("固件校验失败，文件可能已损坏，请稍后重试。"));
    EXPECT_FALSE(QFile::exists(blobOf(*wrong.sha256))) << "nothing cached";

    LoopbackHttpServer::Response stalled{200, image};
    // 3 of the 11 bytes arrive and then nothing more, so the 800 ms time-out ends the load. This
    // counts as a network problem although the status was 200.
    stalled.stallAfter = 3;
    server.route(QStringLiteral("/stall.bin"), stalled);
    EXPECT_EQ(segmentFailure(*source, remoteSegment(QStringLiteral("/stall.bin"), image)),
              QStringLiteral("固件下载失败，请检查网络后重试。"));

    EmbeddedFirmwareSegment refused = remoteSegment(QStringLiteral("/x.bin"), image);
    refused.url = refusedBase().toString() + QStringLiteral("/x.bin");
    EXPECT_EQ(segmentFailure(*source, refused), QStringLiteral("固件下载失败，请检查网络后重试。"));

    // The url is replaced by one with a file scheme while the digest stays, so the refusal comes
    // from the scheme and not from missing data.
    EmbeddedFirmwareSegment local = remoteSegment(QStringLiteral("/x.bin"), image);
    local.url = QStringLiteral("file:///etc/hostname");
    EXPECT_EQ(segmentFailure(*source, local), QStringLiteral("固件下载失败，请检查网络后重试。"))
        << "only web addresses are fetched";
}

TEST_F(OssEmbeddedCatalogSourceTest, SlowButSteadyDownloadIsNotCutOff)
{
    // 40 pieces 50 ms apart: about two seconds in all, far beyond the 1 s time-out,
    // but never a second without data.
    const QByteArray image(4000, 'z');
    LoopbackHttpServer::Response trickle{200, image};
    // A limit counted from the start would stop after about 20 pieces, or 2000 of the 4000 bytes.
    // The load passes because the time-out measures the silence between pieces, here 50 ms.
    trickle.chunkSize = 100;
    trickle.chunkInterval = 50ms;
    server.route(QStringLiteral("/slow.bin"), trickle);
    auto source = sourceAt(server.baseUrl(), 1s);
    EXPECT_EQ(awaitTask(source->loadFirmwareSegment(remoteSegment(QStringLiteral("/slow.bin"), image))), image);
}

TEST_F(OssEmbeddedCatalogSourceTest, BuiltInSegmentsNeverTouchTheNetwork)
{
    auto source = sourceAt(server.baseUrl());
    EmbeddedFirmwareSegment segment;
    // The path under assets/embedded/firmwares/ makes the segment built-in, even though it also
    // has a url that points to the running server.
    segment.path = QStringLiteral("assets/embedded/firmwares/avr/blink.hex");
    segment.url = server.url(QStringLiteral("/fw/partitions.bin")).toString();
    // 64 characters have the length of a SHA-256 in hex but do not match the file, so the built-in
    // data fails its check with a message that asks for an update of the program.
    segment.sha256 = QString(64, QLatin1Char('a'));
    EXPECT_EQ(segmentFailure(*source, segment), QStringLiteral("内置固件数据校验失败，请更新 OrvexDeck 到最新版本后重试。"));
    // Without a digest there is nothing to compare, and the built-in bytes are returned. The empty
    // request list then covers both loads, the failed one included.
    segment.sha256.reset();
    EXPECT_FALSE(awaitTask(source->loadFirmwareSegment(segment)).isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}
