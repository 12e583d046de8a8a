/*
 * Exercises the path a runtime package takes from manifest text to a refused install: parsing,
 * version and platform rules, user texts, a manifest found in a local folder, and one fetched from
 * a test HTTPS server. The pure functions come first and need no set-up. The two fixtures then
 * give each test a fresh temporary folder, and the second adds a server whose manifest path must
 * match the URL its services are built with. The helpers build manifest text that the tests alter
 * by plain text replacement, and turn a thrown exception into its message so that it can be
 * compared with the expected user text.
 */
#include "runtime/runtime_bundle_exception.h"
#include "runtime/runtime_bundle_source.h"
#include "runtime/runtime_download_exception.h"
#include "runtime/runtime_download_service.h"
#include "runtime/runtime_manifest.h"
#include "runtime/runtime_manifest_exception.h"
#include "runtime/runtime_messages.h"
#include "runtime/runtime_platform.h"
#include "runtime/runtime_version.h"
#include "support/await_task.h"
#include "update_feed_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Truncation lets a test replace manifest.json again and again. The file closes when the function
// ends, so the bytes are on disk before a loader opens it. A failed ASSERT leaves only this helper
// and not the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// One arg call fills all four places in a single pass, so a percent sign inside the URL is not
// taken for a placeholder. The extra text lands right after the sha256 value and must therefore
// start with a comma. Size 4 is the length of "ZIP!", the content the tests write as a package,
// and the spelling "size": 4 matters because tests search for it to change it.
QByteArray manifestJson(const QString &url, const QString &extra = {}, const QString &platform = "linux-x64",
                        const QString &series = "lerobot-vla")
{
    return QStringLiteral(R"({"schemaVersion": 2, "components": {"lerobot-runtime": {"version": "1.3.0",
        "series": "%1", "platforms": {"%2": {"url": "%3", "size": 4, "sha256": "ABCDEF"%4}}}}})")
        .arg(series, platform, url, extra)
        .toUtf8();
}

// Only the named exception type is caught; another type escapes and fails the test. The text
// returned when nothing was thrown equals no expected message, so a missing exception shows up as
// a failed comparison.
template<typename Exception>
QString messageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const Exception &error) {
        return error.message();
    }
    return QStringLiteral("<no exception>");
}

} // namespace

TEST(RuntimeManifestTest, ReadsFieldsDefaultsAndIgnoresNonObjects)
{
    const RuntimeManifest manifest = RuntimeManifest::parse(R"({
        "schemaVersion": 3.7,
        "components": {
            "broken": 5,
            "lerobot-runtime": {"version": "1.3.0", "series": "lerobot-vla", "platforms": {
                "linux-x64": {"url": "https://h/p.zip", "size": 1000, "installedSize": 4000, "sha256": "AbC",
                              "nativeVerified": true},
                "macos-arm64": {"url": null, "nativeVerified": "true"},
                "windows-x64": []}}}})");
    // The fraction is dropped, so 3.7 reads as 3 and is not refused.
    EXPECT_EQ(manifest.schemaVersion, 3);
    // A component that is not an object is skipped and the rest of the manifest stays usable.
    EXPECT_EQ(manifest.component("broken"), nullptr);
    const RuntimeComponent *component = manifest.component("lerobot-runtime");
    ASSERT_NE(component, nullptr);
    // Three platforms are listed, but windows-x64 holds an array and is skipped, which leaves two.
    EXPECT_EQ(component->platforms.size(), 2u);
    const RuntimePackage *linux = component->package("linux-x64");
    ASSERT_NE(linux, nullptr);
    EXPECT_EQ(linux->size, 1000);
    EXPECT_EQ(linux->installedSize, 4000);
    // The hash "AbC" is lower-cased while parsing, so later comparisons need not care about case.
    EXPECT_EQ(linux->sha256, "abc");
    // The JSON gives no format; zip is the default.
    EXPECT_EQ(linux->format, "zip");
    EXPECT_TRUE(linux->nativeVerified);
    EXPECT_FALSE(linux->isBundled());
    // A null URL counts as absent and becomes an empty string, while the number 7 in the same
    // place makes the whole manifest fail in the next test.
    const RuntimePackage *mac = component->package("macos-arm64");
    ASSERT_NE(mac, nullptr);
    EXPECT_TRUE(mac->url.isEmpty());
    EXPECT_FALSE(mac->nativeVerified); // only JSON true counts
    // Being bundled follows from the file scheme of the URL alone; no such file has to exist.
    EXPECT_TRUE(RuntimePackage{QStringLiteral("file:///opt/x.zip")}.isBundled());
}

TEST(RuntimeManifestTest, RefusesWrongTypesAndNonObjects)
{
    // A wrong type in a field that is read, or in "components" or "platforms" itself, refuses the
    // whole manifest. This differs from a wrong type for one entry inside those two maps, which is
    // only skipped.
    const char *cases[] = {
        "not json",
        "[1, 2]",
        R"({"schemaVersion": "1"})",
        R"({"components": []})",
        R"({"components": {"c": {"version": 1.3}}})",
        R"({"components": {"c": {"series": true}}})",
        R"({"components": {"c": {"platforms": "linux-x64"}}})",
        R"({"components": {"c": {"platforms": {"p": {"size": "10"}}}}})",
        R"({"components": {"c": {"platforms": {"p": {"url": 7}}}}})",
        R"({"components": {"c": {"platforms": {"p": {"sha256": []}}}}})",
        R"({"components": {"c": {"platforms": {"p": {"installedSize": {}}}}}})",
    };
    for (const char *text : cases)
        EXPECT_THROW(RuntimeManifest::parse(text), RuntimeManifestException) << text;
}

TEST(RuntimeVersionTest, ComparesVersions)
{
    struct Case {
        const char *a;
        const char *b;
        int expected;
    };
    // Parts compare as numbers, so 1.10.0 is above 1.9.9, while a leading v, outer spaces and any
    // -rc1 or +b7 suffix do not count. A text without three parts gives 0 against the same text
    // and -1 otherwise, on either side: both "1.3" against "1.3.0" and the reverse yield -1. The
    // result is therefore no ordering to sort by. The twenty-digit part does not fit in 64 bits
    // and must still compare as larger.
    const Case cases[] = {
        {"1.10.0", "1.9.9", 1},   {"1.3.0", "1.3.0-rc1", 0}, {"v1.3.0", "1.3.0", 0},  {" 1.3.0 ", "1.3.0+b7", 0},
        {"1.2.9", "1.3.0", -1},   {"2.0.0", "10.0.0", -1},   {"1.3", "1.3", 0},       {"1.3", "1.3.0", -1},
        {"1.3.0", "1.3", -1},     {"abc", "abc", 0},         {"", "1.3.0", -1},       {"01.3.0", "1.3.0", 0},
        {"99999999999999999999.0.0", "1.0.0", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(compareRuntimeVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;

    // The lowest supported version is 1.3.0. "1.3" is refused although it looks equal, because a
    // text that does not parse compares as lower.
    EXPECT_TRUE(isSupportedLeRobotRuntimeVersion("v1.3.0"));
    EXPECT_TRUE(isSupportedLeRobotRuntimeVersion("1.4.0"));
    EXPECT_FALSE(isSupportedLeRobotRuntimeVersion("1.3"));
    EXPECT_FALSE(isSupportedLeRobotRuntimeVersion("1.2.0"));
    EXPECT_FALSE(isSupportedLeRobotRuntimeVersion(""));
}

TEST(RuntimePlatformTest, NamesTheSixPlatformsAndNothingElse)
{
    EXPECT_EQ(runtimePlatformIdForAbi("macos", "arm64"), "macos-arm64");
    EXPECT_EQ(runtimePlatformIdForAbi("macos", "x64"), "macos-x64");
    EXPECT_EQ(runtimePlatformIdForAbi("windows", "arm64"), "windows-arm64");
    EXPECT_EQ(runtimePlatformIdForAbi("windows", "x64"), "windows-x64");
    EXPECT_EQ(runtimePlatformIdForAbi("linux", "arm64"), "linux-arm64");
    EXPECT_EQ(runtimePlatformIdForAbi("linux", "x64"), "linux-x64");
    // The text for an unknown pair is left open; it only must not equal a known id, or a package
    // for the wrong system could be chosen.
    const QString other = runtimePlatformIdForAbi("freebsd", "riscv64");
    for (const char *known : {"macos-arm64", "macos-x64", "windows-arm64", "windows-x64", "linux-arm64", "linux-x64"})
        EXPECT_NE(other, known);
#if defined(Q_OS_LINUX) && defined(Q_PROCESSOR_X86_64)
    // Compiled only on 64-bit x86 Linux, where the expected answer is known.
    EXPECT_EQ(currentRuntimePlatformId(), "linux-x64");
#endif
}

TEST(RuntimeMessagesTest, BuildsTheUserTexts)
{
    // The version is trimmed before it goes into the text; a blank one is replaced by a wording
    // for an unknown version, as the next check shows.
    EXPECT_EQ(outdatedLeRobotRuntimeMessage(" 1.2.0 "),
              "当前可用的 SO-ARM101 支持文件（1.2.0）低于本软件要求的 1.3.0。请更新 OrvexDeck 或稍后重试，无需安装其它软件。");
    EXPECT_TRUE(outdatedLeRobotRuntimeMessage("  ").contains("（未知版本）"));
    EXPECT_EQ(incompatibleRuntimeSeriesMessage("lerobot-runtime", " "),
              "检测到的 lerobot-runtime 组件属于“未知系列”，与当前版本不匹配。请更新 OrvexDeck 或稍后重试。");
    EXPECT_TRUE(incompatibleLeRobotRuntimeSeriesMessage("embedded-esp32").contains("属于“embedded-esp32”，与当前体验不匹配"));
    EXPECT_EQ(unsupportedRuntimeComponentMessage("x"), "当前版本的 OrvexDeck 不会安装 x 组件，请更新后重试。");
    // Several platform ids are joined with the Chinese list comma, and an empty list falls back to
    // a wording for the current platform.
    EXPECT_TRUE(unverifiedLeRobotRuntimeMessage({"a", "b"}).startsWith("在线 SO-ARM101 运行环境（a、b）尚未完成原生平台验证"));
    EXPECT_TRUE(unverifiedLeRobotRuntimeMessage({}).contains("（当前平台）"));
    // Intel Macs get a text of their own that names usable devices; other platforms get the
    // general text with their id.
    EXPECT_EQ(unsupportedRuntimePlatformMessage("macos-x64"),
              "当前 Intel Mac 暂不支持 LeRobot 本机运行环境。请使用 Apple 芯片 Mac、Windows 或 Linux 设备。");
    EXPECT_EQ(unsupportedRuntimePlatformMessage("linux-arm64"), "当前系统（linux-arm64）暂无可用的运行环境包。");
    EXPECT_EQ(RuntimeDownloadException("m", true).toString(), "RuntimeDownloadException(m)");
    EXPECT_EQ(RuntimeBundleException("m").toString(), "RuntimeBundleException(m)");

    // A broken local package: online repair where a host can serve it, else what to fix or set.
    EXPECT_EQ(unusableLocalRuntimePackageMessage("随软件提供的 SO-ARM101 支持文件缺失", "/srv/bundle", true),
              "随软件提供的 SO-ARM101 支持文件缺失，请使用“在线修复”。");
    // The fourth argument replaces the usual ending about online repair, so the caller supplies
    // its own punctuation.
    EXPECT_EQ(unusableLocalRuntimePackageMessage("本地初始化后的完整性检查未通过", "/srv/bundle", true, "，可由 OrvexDeck 联网修复。"),
              "本地初始化后的完整性检查未通过，可由 OrvexDeck 联网修复。");
    // Without a host to repair from, the text names the folder and both environment variables,
    // since the user has to supply the files.
    EXPECT_EQ(unusableLocalRuntimePackageMessage("随软件提供的 SO-ARM101 支持文件缺失", "/srv/bundle", false),
              "随软件提供的 SO-ARM101 支持文件缺失：/srv/bundle。没有配置运行环境清单的主机，无法在线修复。请在该文件夹放入完整的"
              "运行环境包（manifest.json 和它列出的压缩包）后重试，或设置 ORVEXDECK_LEROBOT_RUNTIME（已安装的运行环境文件夹）或 "
              "ORVEXDECK_RUNTIME_MANIFEST_HOST（提供运行环境清单的主机），然后重新打开 OrvexDeck。");
    EXPECT_EQ(runtimeGateRemedyText(true), "页面会提供在线修复。");
    EXPECT_EQ(runtimeGateRemedyText(false), "页面会说明如何提供 SO-ARM101 支持文件。");
}

// Each test gets its own empty folder, which is deleted with its content afterwards.
class RuntimeBundleSourceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    QString path(const QString &name) const { return QDir(folder_.path()).filePath(name); }
    // The platform is fixed to linux-x64 so that the results do not depend on the machine running
    // the test. The lambda owns a copy of the path and does not refer back to the fixture.
    RuntimeBundleSource source(bool onlineRepair = true) const
    {
        const QString dir = folder_.path();
        return RuntimeBundleSource([dir] { return dir; }, QStringLiteral("linux-x64"), onlineRepair);
    }
    // The temporary source lives until the whole return expression is done, so it outlasts the
    // task that awaitTask runs to its end.
    std::optional<RuntimeManifest> load(bool onlineRepair = true) const
    {
        return awaitTask(source(onlineRepair).loadManifest());
    }

    QTemporaryDir folder_;
};

TEST_F(RuntimeBundleSourceTest, PointsThePackageAtTheFileBesideTheManifest)
{
    // A missing manifest is an empty result and no exception, which lets a caller go on to another
    // source. A manifest that exists but is damaged does throw.
    EXPECT_FALSE(load().has_value()); // no manifest.json: no local manifest

    // The file name really contains the characters %20. The URL writes it as runtime%2520a.zip,
    // and decoding once gives runtime%20a.zip. Decoding twice would look for "runtime a.zip" and
    // miss the file.
    writeFile(path("runtime%20a.zip"), "ZIP!");
    writeFile(path("manifest.json"),
              R"({"components": {"lerobot-runtime": {"version": "1.3.0", "series": "lerobot-vla", "platforms": {
                  "linux-x64": {"url": "https://cdn.example/r/runtime%2520a.zip", "size": 4},
                  "macos-arm64": {"url": "https://cdn.example/r/missing.zip"}}}}})");
    // Loading succeeds although missing.zip is not in the folder, because only the package of the
    // source's own platform is looked up there.
    const std::optional<RuntimeManifest> manifest = load();
    ASSERT_TRUE(manifest.has_value());
    const RuntimeComponent *component = manifest->component("lerobot-runtime");
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->version, "1.3.0");
    const RuntimePackage *linux = component->package("linux-x64");
    EXPECT_TRUE(linux->isBundled());
    EXPECT_EQ(QUrl(linux->url).toLocalFile(), path("runtime%20a.zip"));
    // Other platforms stay as they are.
    EXPECT_EQ(component->package("macos-arm64")->url, "https://cdn.example/r/missing.zip");
}

TEST_F(RuntimeBundleSourceTest, RefusesDamagedOrMissingPackages)
{
    const QString damaged = "随软件提供的 SO-ARM101 支持信息损坏";
    const QString incompleteInfo = "随软件提供的 SO-ARM101 支持信息不完整";
    const QString missing = "随软件提供的 SO-ARM101 支持文件缺失";
    const QString shortFile = "随软件提供的 SO-ARM101 支持文件不完整";
    // Four bytes, matching the size that manifestJson states.
    writeFile(path("r.zip"), "ZIP!");
    struct Case {
        QByteArray manifest;
        QString fault;
    };
    // Text that is not JSON or has a wrong type counts as damaged. An address that yields no
    // usable file name, such as one ending in a slash or in "..", counts as incomplete
    // information. A usable name without a file is missing, and a file of 4 bytes where the
    // manifest says 5 is incomplete.
    const Case cases[] = {
        {"{broken", damaged},
        {R"({"schemaVersion": "x"})", damaged},
        {manifestJson("https://cdn.example/r/"), incompleteInfo},
        {manifestJson("https://cdn.example/.."), incompleteInfo},
        {manifestJson("http://[bad"), incompleteInfo},
        {manifestJson("https://cdn.example/other.zip"), missing},
        {manifestJson("https://cdn.example/r.zip").replace("\"size\": 4", "\"size\": 5"), shortFile},
    };
    // Without a manifest host the message names this folder instead of online repair.
    for (const bool onlineRepair : {true, false}) {
        for (const Case &c : cases) {
            // Replaces the manifest of the previous case, while r.zip stays in place throughout.
            writeFile(path("manifest.json"), c.manifest);
            EXPECT_EQ(messageOf<RuntimeBundleException>([&] { load(onlineRepair); }),
                      unusableLocalRuntimePackageMessage(c.fault, folder_.path(), onlineRepair))
                << c.manifest.constData() << " online repair " << onlineRepair;
        }
    }
    // Size 0: the length is not compared.
    writeFile(path("manifest.json"), manifestJson("https://cdn.example/r.zip").replace("\"size\": 4", "\"size\": 0"));
    EXPECT_TRUE(load().has_value());
}

TEST(RuntimeBundleDirectoryTest, SitsInTheResourcesBesideTheExecutable)
{
    // The path goes up from Contents/MacOS to Contents and then down into Resources.
    EXPECT_EQ(runtimeBundleDirectoryForExecutable("/Applications/OrvexDeck.app/Contents/MacOS/OrvexDeck"),
              "/Applications/OrvexDeck.app/Contents/Resources/orvexdeck-runtime");
    // A variable holding only spaces counts as unset, so the default folder is used.
    qputenv("ORVEXDECK_RUNTIME_BUNDLE", "  ");
    EXPECT_TRUE(defaultRuntimeBundleDirectory().endsWith("/Resources/orvexdeck-runtime"));
    qputenv("ORVEXDECK_RUNTIME_BUNDLE", "/srv/bundle");
    EXPECT_EQ(defaultRuntimeBundleDirectory(), "/srv/bundle");
    // The environment belongs to the whole process, so the value would leak into later tests. The
    // checks above are EXPECTs and do not leave the test early, so this line is reached even when
    // one fails.
    qunsetenv("ORVEXDECK_RUNTIME_BUNDLE");
}

class RuntimeDownloadServiceTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, ahead of any service that connects to the
    // server.
    static void SetUpTestSuite() { UpdateFeedServer::trustFixtureCertificate(); }
    void SetUp() override { ASSERT_TRUE(bundle_.isValid()); }

    // The bundle folder starts out empty, so fetchManifest goes to the server until a test puts a
    // manifest.json there. The generous default limit keeps slow machines from causing timeouts;
    // the timeout test passes a short one.
    std::unique_ptr<RuntimeDownloadService> makeService(QString platform = "linux-x64",
                                                        std::chrono::milliseconds limit = 20s)
    {
        RuntimeDownloadServiceOptions options;
        options.manifestUrl = server_.url("/orvexdeck/runtimes/manifest.json");
        options.manifestTimeout = limit;
        const QString dir = bundle_.path();
        options.bundleDirectory = [dir] { return dir; };
        options.platformId = platform;
        return std::make_unique<RuntimeDownloadService>(std::move(options));
    }

    // Returns the exception itself and not just its text, because callers also check whether it
    // blames a local package. If nothing is thrown, the marker text makes the message comparison
    // fail.
    RuntimeDownloadException remoteFailure(RuntimeDownloadService &service)
    {
        try {
            awaitTask(service.fetchRemoteManifest());
        } catch (const RuntimeDownloadException &error) {
            return error;
        }
        return RuntimeDownloadException("<no exception>", true);
    }

    // The path must stay the same as the one in makeService, or the service would ask for
    // something else.
    void serveManifest(const QByteArray &body) { server_.serveBytes("/orvexdeck/runtimes/manifest.json", body); }

    QTemporaryDir bundle_;
    UpdateFeedServer server_;
};

TEST_F(RuntimeDownloadServiceTest, FallsThroughToTheRemoteManifestAndPrefersTheLocalOne)
{
    // A remote manifest is accepted only with nativeVerified set to true. The local one written
    // further down lacks the flag and is still accepted.
    serveManifest(manifestJson("https://cdn.example/r.zip", ", \"nativeVerified\": true"));
    auto service = makeService();
    RuntimeManifest fetched = awaitTask(service->fetchManifest());
    EXPECT_EQ(fetched.schemaVersion, 2);
    // This count is the baseline: it is still 1 after the local manifest has been used, which
    // proves that no second request was made.
    EXPECT_EQ(server_.requests().size(), 1);

    writeFile(QDir(bundle_.path()).filePath("r.zip"), "ZIP!");
    writeFile(QDir(bundle_.path()).filePath("manifest.json"), manifestJson("https://cdn.example/r.zip"));
    fetched = awaitTask(service->fetchManifest());
    EXPECT_TRUE(fetched.component("lerobot-runtime")->package("linux-x64")->isBundled());
    EXPECT_EQ(server_.requests().size(), 1);

    // A damaged local manifest is an error of its own and does not fall through to the server,
    // although the server could still answer.
    writeFile(QDir(bundle_.path()).filePath("manifest.json"), "{");
    // Online repair is named only where the service has a host to repair from.
    RuntimeDownloadServiceOptions placeholder;
    // A service with this placeholder host counts as having nowhere to repair from, so its message
    // must be the one that names the folder.
    placeholder.manifestUrl = QUrl("https://downloads.orvexdeck.example/orvexdeck/runtimes/manifest.json");
    const QString dir = bundle_.path();
    placeholder.bundleDirectory = [dir] { return dir; };
    RuntimeDownloadService unconfigured(std::move(placeholder));
    for (RuntimeDownloadService *each : {service.get(), &unconfigured}) {
        try {
            awaitTask(each->fetchManifest());
            ADD_FAILURE() << "a damaged local manifest must fail";
        } catch (const RuntimeDownloadException &error) {
            EXPECT_TRUE(error.localPackage());
            EXPECT_EQ(error.message(), each == service.get() ? QString("随软件提供的 SO-ARM101 支持信息损坏，请使用“在线修复”。")
                                                             : unusableLocalRuntimePackageMessage(
                                                                   "随软件提供的 SO-ARM101 支持信息损坏", dir, false));
        }
    }
    EXPECT_EQ(unconfigured.bundleDirectory(), dir);
}

TEST_F(RuntimeDownloadServiceTest, RejectsBadRemoteManifests)
{
    const QString info = "无法获取运行环境信息，请稍后重试。";
    const QString format = "运行环境信息格式异常，请稍后重试。";
    struct Case {
        QByteArray body; // empty: 404
        QString platform;
        QString message;
    };
    // The flag counts only as JSON true, so both 1 and a missing flag give the unverified text
    // with the platform's id. Once verified, a package still needs a hash and an https address; an
    // empty hash, a file address or plain http gives the format text.
    const Case cases[] = {
        {{}, "linux-x64", info},
        {"<html>", "linux-x64", format},
        {manifestJson("https://cdn.example/r.zip", ", \"nativeVerified\": 1"), "linux-x64",
         unverifiedLeRobotRuntimeMessage({"linux-x64"})},
        {manifestJson("https://cdn.example/r.zip", "", "macos-arm64"), "macos-arm64",
         unverifiedLeRobotRuntimeMessage({"macos-arm64"})},
        {manifestJson("https://cdn.example/r.zip", ", \"nativeVerified\": true").replace("\"ABCDEF\"", "\"\""),
         "linux-x64", format},
        // A file address in a remote manifest would pass for a bundled package.
        {manifestJson("file:///etc/r.zip", ", \"nativeVerified\": true"), "linux-x64", format},
        {manifestJson("http://cdn.example/r.zip", ", \"nativeVerified\": true"), "linux-x64", format},
    };
    for (const Case &c : cases) {
        if (c.body.isEmpty())
            server_.serveStatus("/orvexdeck/runtimes/manifest.json", 404);
        else
            serveManifest(c.body);
        // A new service for each case keeps an earlier answer from influencing the next one.
        auto service = makeService(c.platform);
        const RuntimeDownloadException error = remoteFailure(*service);
        EXPECT_EQ(error.message(), c.message) << c.body.constData();
        // Trouble with the server must not be reported as a broken local package, since the two
        // lead to different advice.
        EXPECT_FALSE(error.localPackage());
    }
    // No package for this platform passes here; the later steps reject it.
    serveManifest(manifestJson("https://cdn.example/r.zip", "", "windows-x64"));
    EXPECT_NO_THROW(awaitTask(makeService("linux-x64")->fetchRemoteManifest()));
}

TEST_F(RuntimeDownloadServiceTest, ReportsUnreachableAndSilentServers)
{
    server_.stallAt(0);
    serveManifest(manifestJson("https://cdn.example/r.zip", ", \"nativeVerified\": true"));
    // The 300 ms limit makes the timeout arrive quickly; the default would hold the test up for 20
    // seconds.
    auto silent = makeService("linux-x64", 300ms);
    EXPECT_EQ(remoteFailure(*silent).message(), "连接运行环境服务超时，请检查网络后重试。");

    RuntimeDownloadServiceOptions options;
    // Nothing is expected to listen on port 1 of the loopback address, so the connection is
    // refused at once. That gives a different text from a server that accepts and stays silent.
    options.manifestUrl = QUrl("https://127.0.0.1:1/orvexdeck/runtimes/manifest.json");
    options.platformId = "linux-x64";
    RuntimeDownloadService refused(options);
    EXPECT_EQ(remoteFailure(refused).message(), "无法连接到运行环境服务，请检查网络后重试。");
}

TEST_F(RuntimeDownloadServiceTest, ChoosesTheComponentAndChecksItBeforeInstalling)
{
    auto service = makeService();
    const RuntimeManifest lerobot = RuntimeManifest::parse(manifestJson("https://cdn.example/r.zip"));
    ASSERT_TRUE(service->resolveLeRobotComponent(lerobot).has_value());
    // A manifest without the component gives an empty result, while one with the wrong series
    // throws, so callers must handle both.
    EXPECT_FALSE(service->resolveLeRobotComponent(RuntimeManifest::parse("{}")).has_value());
    const RuntimeManifest wrongSeries =
        RuntimeManifest::parse(manifestJson("https://cdn.example/r.zip", "", "linux-x64", "embedded-esp32"));
    EXPECT_EQ(messageOf<RuntimeDownloadException>([&] { service->resolveLeRobotComponent(wrongSeries); }),
              incompatibleLeRobotRuntimeSeriesMessage("embedded-esp32"));

    // A copy that passes the checks; each case below changes exactly one of its fields or the
    // platform.
    RuntimeComponent component = *service->resolveLeRobotComponent(lerobot);
    struct Case {
        QString name;
        QString series;
        QString version;
        QString platform;
        QString message;
    };
    // The second row keeps the lerobot-vla series, so a known component name with another
    // component's series is refused for its series, while an unknown name is refused as
    // unsupported. For macos-x64 the component holds no package.
    const Case cases[] = {
        {"python-runtime", "lerobot-vla", "1.3.0", "linux-x64", unsupportedRuntimeComponentMessage("python-runtime")},
        {"arduino-esp32-toolchain", "lerobot-vla", "1.3.0", "linux-x64",
         incompatibleRuntimeSeriesMessage("arduino-esp32-toolchain", "lerobot-vla")},
        {"lerobot-runtime", "", "1.3.0", "linux-x64", incompatibleRuntimeSeriesMessage("lerobot-runtime", "")},
        {"lerobot-runtime", "lerobot-vla", "1.3.0", "macos-x64", unsupportedRuntimePlatformMessage("macos-x64")},
        {"lerobot-runtime", "lerobot-vla", "1.2.0", "linux-x64", outdatedLeRobotRuntimeMessage("1.2.0")},
    };
    for (const Case &c : cases) {
        // Copied anew for each case so that changes do not add up.
        RuntimeComponent candidate = component;
        candidate.name = c.name;
        candidate.series = c.series;
        candidate.version = c.version;
        // A refusal does not throw from install: it arrives as an event of the stream, so callers
        // have to read the events to learn of it.
        auto events = service->install(std::make_shared<CancelSignal>(), candidate, c.platform,
                                       QDir(bundle_.path()).filePath("runtime"));
        const std::optional<RuntimeInstallProgress> only = awaitTask(events->next());
        ASSERT_TRUE(only.has_value());
        EXPECT_EQ(only->stage, RuntimeInstallStage::failed);
        EXPECT_EQ(only->message.value_or(""), c.message) << c.name.toStdString();
        // Nothing was downloaded, so both byte counts are zero.
        EXPECT_EQ(only->doneBytes + only->totalBytes, 0);
        // An empty result marks the end of the stream: the failure is the first and the last
        // event.
        EXPECT_FALSE(awaitTask(events->next()).has_value());
    }
    EXPECT_TRUE(outdatedLeRobotRuntimeMessage("1.2.0").contains("1.3.0"));
}
