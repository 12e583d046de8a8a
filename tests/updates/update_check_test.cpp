/*
 * Checks version ordering, platform keys, feed parsing, the in-place install rule and the choice
 * of feed address through direct calls, then runs whole checks against a local server. Tables of
 * cases name their row through SCOPED_TRACE, so a failure shows which one broke. The end-to-end
 * part hands the feed address over through the environment, lets a coroutine collect the result
 * and spins until it is there. Environment variables belong to the process, so a test that sets
 * one has to unset it again or later tests would see it.
 */
#include "support/coro_test_support.h"
#include "update_feed_server.h"
#include "updates/app_update_checker.h"
#include "updates/app_update_feed.h"
#include "updates/parsed_version.h"
#include "updates/update_platform_key.h"

#include <gtest/gtest.h>

namespace {

// Reduces a comparison result to -1, 0 or 1, so the tests depend on its sign and not on its size:
// 7 becomes 1, -3 becomes -1.
int sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// 32 times two characters gives the 64 lower-case hex digits of a full SHA-256 digest.
const QString kDigest = QStringLiteral("ab").repeated(32);

} // namespace

TEST(UpdateVersions, CompareOrdersReleasesPreReleasesAndInvalidTexts)
{
    struct Case {
        const char *a;
        const char *b;
        // Sign of comparing a with b; the loop derives the opposite direction from it.
        int expected;
    };
    // Missing parts count as zero, so "2" equals "2.0.0", while a fourth part and anything after
    // "+" are ignored. A malformed pre-release spoils the whole text: "1.0.0-beta..1" ranks below
    // "0.1" although its numbers are higher.
    const Case cases[] = {
        {"1.0.0-beta.4", "1.0.0-beta.35", -1}, // numeric identifiers compare as numbers
        {"1.0.0-beta.35", "1.0.0-rc.1", -1},   // then as text
        {"1.0.0-rc.1", "1.0.0", -1},           // a release is above its pre-releases
        {"1.0.0-beta", "1.0.0-beta.1", -1},    // more identifiers is higher
        {"1.0.0-1", "1.0.0-alpha", -1},        // numeric below text
        {"v1.2", "1.2.0", 0},
        {"V1.2.0", "1.2", 0},
        {"1.2.3+7", "1.2.3", 0},
        {"1.2.3.9", "1.2.3", 0},
        {"2", "2.0.0", 0},
        {"1.0.0-", "1.0.0", 0}, // an empty pre-release is none
        {"1.10.0", "1.9.9", 1},
        {"2.0.0", "10.0.0", -1},
        {"1.x", "0.0.1", -1},   // invalid is lowest
        {"1.x", "also bad", 0}, // two invalid are equal
        {"1.0.0-beta..1", "0.1", -1},
        {"-1.0.0", "0.0.0", -1},
        {" 1.0.0 ", "1.0.0", 0},
        {"", "0.0.0", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(sign(compareOrvexVersions(QString::fromUtf8(c.a), QString::fromUtf8(c.b))), c.expected);
        // Swapping the arguments has to flip the sign, otherwise sorting or "is newer" checks
        // would depend on argument order. Equal pairs stay at 0 both ways.
        EXPECT_EQ(sign(compareOrvexVersions(QString::fromUtf8(c.b), QString::fromUtf8(c.a))), -c.expected);
    }
}

TEST(UpdateVersions, PlatformKeysJoinSystemAndProcessorWithHyphens)
{
    // Processor names are mapped, not just appended: x86_64 becomes x64 and i386 becomes ia32. A
    // name without a mapping keeps its text with the underscore turned into a hyphen, as riscv_64
    // shows.
    EXPECT_EQ(updatePlatformKeyFor(QStringLiteral("macos"), QStringLiteral("arm64")), "macos-arm64");
    EXPECT_EQ(updatePlatformKeyFor(QStringLiteral("linux"), QStringLiteral("x86_64")), "linux-x64");
    EXPECT_EQ(updatePlatformKeyFor(QStringLiteral("windows"), QStringLiteral("i386")), "windows-ia32");
    EXPECT_EQ(updatePlatformKeyFor(QStringLiteral("linux"), QStringLiteral("riscv_64")), "linux-riscv-64");
#if defined(Q_OS_LINUX) && defined(Q_PROCESSOR_X86_64)
    // The default key depends on the machine the test is built for, so a fixed value can be
    // expected only under this guard.
    EXPECT_EQ(defaultUpdatePlatformKey(), "linux-x64");
#endif
}

TEST(UpdateFeed, ReadsTheOfferForThisPlatform)
{
    struct Case {
        const char *name;
        const char *feed;
        AppUpdateCheckStatus status;
        // Compared only for updateAvailable rows; the others leave it empty because no info may
        // come back.
        AppUpdateInfo info;
    };
    const QString digest = kDigest;
    // Offers are judged against running version 1.0.0-beta.35 on macos-arm64. In the first row the
    // texts lose their outer spaces, the digest is lowered to match kDigest and size 1048576.9 is
    // cut to 1048576. When the page address stands in for a download, digest and size are dropped
    // too, since they would describe a file that is not being offered. A wrong type fails the
    // check for version, url and notes, but a size given as text merely becomes 0.
    const Case cases[] = {
        {"full download",
         R"({"product":"orvexdeck","latest":{"version":" 1.0.0 ","notes":" fixes ","downloads":{"macos-arm64":
            {"url":" https://dl.example/OrvexDeck-1.0.0.zip ","sha256":"ABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABAB","size":1048576.9}}}})",
         AppUpdateCheckStatus::updateAvailable,
         {"1.0.0", "https://dl.example/OrvexDeck-1.0.0.zip", "fixes", digest, 1048576}},
        {"page address when the download has no url",
         R"({"latest":{"version":"1.0.0","pageUrl":"https://orvexdeck.example/download",
            "downloads":{"macos-arm64":{"url":"","sha256":"ab","size":5}}}})",
         AppUpdateCheckStatus::updateAvailable, {"1.0.0", "https://orvexdeck.example/download", "", "", 0}},
        {"size given as text counts as none",
         R"({"latest":{"version":"1.0.0","downloads":{"macos-arm64":{"url":"https://dl.example/a.zip","size":"12"}}}})",
         AppUpdateCheckStatus::updateAvailable, {"1.0.0", "https://dl.example/a.zip", "", "", 0}},
        {"downloads that are not an object: page address",
         R"({"latest":{"version":"1.0.0","downloads":[1],"pageUrl":"https://p.example"}})",
         AppUpdateCheckStatus::updateAvailable, {"1.0.0", "https://p.example", "", "", 0}},
        {"explicit nulls count as absent",
         R"({"product":null,"latest":{"version":"1.0.0","notes":null,"pageUrl":"https://p.example"}})",
         AppUpdateCheckStatus::updateAvailable, {"1.0.0", "https://p.example", "", "", 0}},
        {"empty product is accepted",
         R"({"product":"  ","latest":{"version":"1.0.0","pageUrl":"https://p.example"}})",
         AppUpdateCheckStatus::updateAvailable, {"1.0.0", "https://p.example", "", "", 0}},
        {"same version", R"({"latest":{"version":"1.0.0-beta.35","pageUrl":"https://p.example"}})",
         AppUpdateCheckStatus::upToDate, {}},
        {"older version", R"({"latest":{"version":"1.0.0-beta.4","pageUrl":"https://p.example"}})",
         AppUpdateCheckStatus::upToDate, {}},
        {"invalid offered version", R"({"latest":{"version":"soon","pageUrl":"https://p.example"}})",
         AppUpdateCheckStatus::upToDate, {}},
        {"another product", R"({"product":"other","latest":{"version":"9.0.0","pageUrl":"https://p.example"}})",
         AppUpdateCheckStatus::failed, {}},
        {"version as a number", R"({"latest":{"version":2,"pageUrl":"https://p.example"}})",
         AppUpdateCheckStatus::failed, {}},
        {"url as a number", R"({"latest":{"version":"2.0.0","downloads":{"macos-arm64":{"url":5}}}})",
         AppUpdateCheckStatus::failed, {}},
        {"notes as a list", R"({"latest":{"version":"2.0.0","pageUrl":"https://p.example","notes":[]}})",
         AppUpdateCheckStatus::failed, {}},
        {"no address at all", R"({"latest":{"version":"2.0.0"}})", AppUpdateCheckStatus::failed, {}},
        {"no latest", R"({"version":"2.0.0"})", AppUpdateCheckStatus::failed, {}},
        {"empty version", R"({"latest":{"version":"  ","pageUrl":"https://p.example"}})",
         AppUpdateCheckStatus::failed, {}},
        {"not an object", R"(["latest"])", AppUpdateCheckStatus::failed, {}},
        {"not JSON", "latest: 2.0", AppUpdateCheckStatus::failed, {}},
        {"broken UTF-8", "{\"latest\":{\"version\":\"2.0.0\",\"notes\":\"\xff\",\"pageUrl\":\"https://p\"}}",
         AppUpdateCheckStatus::failed, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const AppUpdateCheckResult result =
            readAppUpdateFeed(QByteArray(c.feed), QStringLiteral("1.0.0-beta.35"), QStringLiteral("macos-arm64"));
        EXPECT_EQ(result.status, c.status);
        if (c.status == AppUpdateCheckStatus::updateAvailable) {
            // Stops the test here, because the next line dereferences the optional.
            ASSERT_TRUE(result.info.has_value());
            EXPECT_EQ(*result.info, c.info);
        } else {
            EXPECT_FALSE(result.info.has_value());
        }
    }
}

TEST(UpdateFeed, InvalidRunningVersionMakesEveryValidOfferNewer)
{
    // An unreadable running version ranks lowest, so even 0.0.1 is offered. A development build
    // therefore sees any valid release as an update.
    const QByteArray feed = R"({"latest":{"version":"0.0.1","pageUrl":"https://p.example"}})";
    EXPECT_EQ(readAppUpdateFeed(feed, QStringLiteral("dev build"), QStringLiteral("linux-x64")).status,
              AppUpdateCheckStatus::updateAvailable);
}

TEST(UpdateFeed, InstallInPlaceNeedsSizeFullDigestAndHttps)
{
    struct Case {
        const char *name;
        AppUpdateInfo info;
        bool expected;
    };
    // Each row after the first breaks exactly one condition of the complete one, so a false result
    // points at that condition. Upper-case digits are refused here although the feed reader
    // accepts them, because it lowers them before they get this far.
    const Case cases[] = {
        {"complete", {"1", "https://dl.example/a.zip", "", kDigest, 10}, true},
        {"no size", {"1", "https://dl.example/a.zip", "", kDigest, 0}, false},
        {"63 digits", {"1", "https://dl.example/a.zip", "", kDigest.left(63), 10}, false},
        {"upper-case digest", {"1", "https://dl.example/a.zip", "", kDigest.toUpper(), 10}, false},
        {"http address", {"1", "http://dl.example/a.zip", "", kDigest, 10}, false},
        {"no scheme", {"1", "dl.example/a.zip", "", kDigest, 10}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.info.canInstallInPlace(), c.expected);
    }
}

TEST(UpdateChecker, FeedAddressPrefersTheApplicationsOwnVariable)
{
    // The outer spaces have to be trimmed from the value. With both variables set, this one wins.
    qputenv("ORVEX_APPCAST_URL_ORVEXDECK", " https://a.example/feed.json ");
    qputenv("ORVEXDECK_APPCAST_URL", "https://b.example/feed.json");
    EXPECT_EQ(AppUpdateChecker::feedAddressFromEnvironment(), "https://a.example/feed.json");
    // A value of blanks only counts as not set, so the choice falls through to the second
    // variable.
    qputenv("ORVEX_APPCAST_URL_ORVEXDECK", "   ");
    EXPECT_EQ(AppUpdateChecker::feedAddressFromEnvironment(), "https://b.example/feed.json");
    // With both variables gone the built-in address is what remains. Only its scheme and path are
    // checked below, so the host can change without touching this test.
    qunsetenv("ORVEX_APPCAST_URL_ORVEXDECK");
    qunsetenv("ORVEXDECK_APPCAST_URL");
    const QUrl builtIn(AppUpdateChecker::feedAddressFromEnvironment());
    EXPECT_EQ(builtIn.scheme(), "https");
    EXPECT_EQ(builtIn.path(), "/orvexdeck/releases/appcast.json");
}

TEST(UpdateChecker, FetchesTheFeedOverHttpsOrLoopbackOnly)
{
    EXPECT_TRUE(AppUpdateChecker::isAcceptableFeedAddress(QUrl("https://updates.example/feed.json")));
    // Plain http is accepted for the local machine only, by number or by name. Loopback does not
    // excuse other schemes, as the ftp row shows.
    EXPECT_TRUE(AppUpdateChecker::isAcceptableFeedAddress(QUrl("http://127.0.0.1:8080/feed.json")));
    EXPECT_TRUE(AppUpdateChecker::isAcceptableFeedAddress(QUrl("http://localhost/feed.json")));
    EXPECT_FALSE(AppUpdateChecker::isAcceptableFeedAddress(QUrl("http://updates.example/feed.json")));
    EXPECT_FALSE(AppUpdateChecker::isAcceptableFeedAddress(QUrl("ftp://127.0.0.1/feed.json")));
    EXPECT_FALSE(AppUpdateChecker::isAcceptableFeedAddress(QUrl("file:///tmp/feed.json")));
}

namespace {

// Runs one complete check against the given feed and returns its result. A check that does not
// finish within 30 seconds yields a default-constructed result instead of hanging the test.
AppUpdateCheckResult checkAgainst(const QUrl &feed, const QString &version)
{
    qputenv("ORVEXDECK_APPCAST_URL", feed.toString().toUtf8());
    AppUpdateChecker checker;
    // The variable is gone before run() is called, so this works only while the checker takes its
    // address at construction.
    qunsetenv("ORVEXDECK_APPCAST_URL");
    std::optional<AppUpdateCheckResult> result;
    // The captures live in this closure and not in the coroutine frame, so the lambda must stay a
    // named local that outlasts the coroutine; calling a temporary would leave it with dangling
    // references.
    auto run = [&]() -> QCoro::Task<> {
        QCoro::Task<AppUpdateCheckResult> checking = checker.run(version);
        result = co_await std::move(checking);
    };
    // A QCoro task starts when it is called and goes on after its handle is dropped, so the
    // outcome is read from result and not from the return value.
    run();
    spinUntil([&] { return result.has_value(); }, 30000);
    checker.close();
    return result.value_or(AppUpdateCheckResult{});
}

} // namespace

TEST(UpdateChecker, RunsAgainstALoopbackFeed)
{
    UpdateFeedServer server(UpdateFeedServer::Transport::Plain);
    // The key of the current machine is spliced in between the raw strings, so the offer matches
    // on whatever platform the test runs.
    server.serveBytes(QStringLiteral("/feed.json"),
                      R"({"product":"orvexdeck","latest":{"version":"1.0.0","notes":"n","downloads":{")"
                          + defaultUpdatePlatformKey().toUtf8()
                          + R"(":{"url":"https://dl.example/OrvexDeck.zip","sha256":")" + kDigest.toUtf8()
                          + R"(","size":42}}}})",
                      "application/json");
    server.serveStatus(QStringLiteral("/missing.json"), 404);

    // 1.0.0 is above its own pre-release beta.35, so the same feed that offers an update here
    // reports upToDate to a running 1.0.0 below.
    const AppUpdateCheckResult found = checkAgainst(server.url(QStringLiteral("/feed.json")), "1.0.0-beta.35");
    EXPECT_EQ(found.status, AppUpdateCheckStatus::updateAvailable);
    ASSERT_TRUE(found.info.has_value());
    EXPECT_TRUE(found.info->canInstallInPlace());
    EXPECT_EQ(found.info->size, 42);

    EXPECT_EQ(checkAgainst(server.url(QStringLiteral("/feed.json")), "1.0.0").status, AppUpdateCheckStatus::upToDate);
    EXPECT_EQ(checkAgainst(server.url(QStringLiteral("/feed.json")), "  ").status, AppUpdateCheckStatus::failed);
    EXPECT_EQ(checkAgainst(server.url(QStringLiteral("/missing.json")), "1.0.0").status, AppUpdateCheckStatus::failed);
    // Four checks ran, but the one with the blank version has to fail before it reaches the
    // network, which leaves two requests for the feed and one for the missing page.
    EXPECT_EQ(server.requests().size(), 3) << "an empty running version fetches nothing";
}
