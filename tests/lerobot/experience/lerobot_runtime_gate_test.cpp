/*
 * Checks the runtime gate on two levels: as a pure mapping from inputs to texts and actions, and
 * as a live object that inspects, offers, downloads and installs a generated runtime. The live
 * tests share one built archive, which each test publishes through a manifest, either in a bundle
 * folder or on a loopback server. The manifest or installed copy has to be in place before the
 * gate starts, because starting sets off the inspection and the search for an offer. Views are
 * recorded at every change signal, so a test can judge passing states as well as the final one.
 */
#include "lerobot/experience/lerobot_runtime_gate.h"

#include "common/sha256_hasher.h"
#include "lerobot/inspection/system_lerobot_runtime_service.h"
#include "runtime/runtime_installer.h"
#include "runtime/runtime_messages.h"

#include "fixtures/lerobot_runtime/lerobot_test_runtime.h"
#include "fixtures/update_server/update_feed_server.h"
#include "runtime/runtime_archive_test_support.h"
#include "support/coro_test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Stage = RuntimeInstallStage;

// ---- what the gate shows, as texts

TEST(LeRobotRuntimeGateView, TitlesExplanationsAndActionsFollowTheState)
{
    RuntimePackage remote;
    remote.url = QStringLiteral("https://runtimes.invalid/lerobot.zip");
    remote.size = 52428800;
    // With zero here the summary below shows a dash for the installed size, and the required space
    // is reckoned from the download size alone.
    remote.installedSize = 0;
    RuntimePackage local = remote;
    // Only the URL differs from the remote package, so the file scheme alone turns the offer with
    // its button into the reading state without one.
    local.url = QStringLiteral("file:///opt/orvexdeck/runtime/lerobot.zip");
    RuntimeInstallProgress downloading{Stage::downloading, 40, 100, std::nullopt};
    RuntimeInstallProgress paused{Stage::paused, 40, 100, std::nullopt};

    // Each row sets only the inputs that matter and leaves the rest at their defaults. The same
    // package gives different actions depending on its neighbours: remote alone starts, with
    // paused progress it resumes, and with a message it retries.
    struct Case {
        const char *name;
        LeRobotRuntimeGateInputs in;
        QString title;
        LeRobotRuntimeGateAction action;
        QString primary;
        QString secondary;
    } cases[] = {
        {"checking", {.loading = true}, "正在检查 SO-ARM101", LeRobotRuntimeGateAction::loadingOffer, "", ""},
        {"offer", {.package = remote}, "准备 SO-ARM101", LeRobotRuntimeGateAction::start, "下载并继续", ""},
        {"update offer", {.package = remote, .isUpdate = true}, "更新 SO-ARM101", LeRobotRuntimeGateAction::start,
         "开始更新", ""},
        {"local", {.package = local}, "正在初始化 SO-ARM101", LeRobotRuntimeGateAction::readingLocal, "", ""},
        {"downloading", {.progress = downloading, .package = remote, .pauseOffered = true}, "正在准备 SO-ARM101",
         LeRobotRuntimeGateAction::progress, "", ""},
        {"paused", {.progress = paused, .package = remote}, "SO-ARM101 准备已暂停", LeRobotRuntimeGateAction::resume,
         "继续下载", ""},
        {"dropped", {.package = remote, .message = QStringLiteral("网络中断")}, "SO-ARM101 准备未完成",
         LeRobotRuntimeGateAction::retry, "重新尝试", ""},
        {"no package for the platform", {.message = QStringLiteral("x"), .canRetry = false}, "SO-ARM101 准备未完成",
         LeRobotRuntimeGateAction::none, "", ""},
        {"outdated", {.message = QStringLiteral("x"), .repairOffered = true}, "SO-ARM101 初始化未完成",
         LeRobotRuntimeGateAction::repair, "在线修复", ""},
        {"failed local update", {.package = local, .isUpdate = true, .message = QStringLiteral("x"),
                                 .repairOffered = true, .continueOffered = true},
         "SO-ARM101 初始化未完成", LeRobotRuntimeGateAction::continueOrRepair, "继续使用当前版本", "在线修复"},
        {"failed local update, no manifest host", {.package = local, .isUpdate = true, .message = QStringLiteral("x"),
                                                   .continueOffered = true},
         "SO-ARM101 初始化未完成", LeRobotRuntimeGateAction::continueOrRepair, "继续使用当前版本", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LeRobotRuntimeGateView view = leRobotRuntimeGateView(c.in);
        EXPECT_EQ(view.title, c.title);
        EXPECT_EQ(view.action, c.action);
        EXPECT_EQ(view.primaryLabel, c.primary);
        EXPECT_EQ(view.secondaryLabel, c.secondary);
    }

    // Continuing is offered with or without online repair; the explanation names only what is offered.
    EXPECT_EQ(leRobotRuntimeGateView({.package = local, .isUpdate = true, .message = QStringLiteral("x"),
                                      .continueOffered = true})
                  .explanation,
              "SO-ARM101 更新未完成，但当前版本仍可正常使用，可以继续体验。");

    const LeRobotRuntimeGateView offer = leRobotRuntimeGateView({.package = remote});
    EXPECT_TRUE(offer.showsSummary);
    EXPECT_EQ(offer.summaryDownload, "50.0 MB");
    EXPECT_EQ(offer.summaryInstalled, "-");
    EXPECT_EQ(offer.summaryRequired, "762 MB"); // 50 MB + four times that + 512 MB
    EXPECT_EQ(offer.explanation, "此版本需要联网获取 SO-ARM101 支持文件。OrvexDeck 会自动完成下载和初始化，无需安装其它软件。");

    // 40 of 100 bytes gives the 40% in the stage text and a determinate bar. While progress runs
    // the explanation is unset, whereas a paused download has one.
    const LeRobotRuntimeGateView progress = leRobotRuntimeGateView({.progress = downloading, .package = remote,
                                                                    .pauseOffered = true});
    EXPECT_EQ(progress.stageText, "正在下载… 40%");
    EXPECT_TRUE(progress.determinate);
    EXPECT_TRUE(progress.showsPause);
    EXPECT_FALSE(progress.explanation);
    EXPECT_EQ(leRobotRuntimeGateView({.progress = paused, .package = remote}).explanation,
              "已保留当前下载进度。继续后会从中断位置恢复，不需要重新开始。");

    // Units step by 1024, so 104857600 is exactly 100 MB. Smaller numbers keep one decimal (50.0
    // MB, 3.0 GB) and larger ones drop it (100 MB, 10 GB). Zero becomes a dash rather than 0 MB.
    struct Bytes {
        qint64 bytes;
        const char *text;
    } bytes[] = {{0, "-"}, {104857600, "100 MB"}, {536870912, "512 MB"}, {52428800, "50.0 MB"},
                 {3221225472, "3.0 GB"}, {10737418240, "10 GB"}};
    for (const Bytes &b : bytes)
        EXPECT_EQ(formatLeRobotRuntimeBytes(b.bytes), b.text) << b.bytes;
}

// ---- the gate against generated runtimes, the real installer and a loopback feed

// One generated runtime and its package for the whole suite: building the venv is slow.
struct BuiltRuntime {
    // Declared first so that it is destroyed last: the folder holding the runtime and the archive
    // lives as long as the paths that point into it.
    QTemporaryDir dir;
    QString root;
    QString zip;
    QByteArray bytes;
    // A constructor cannot use the fatal assertions, so failure is kept here and SetUp turns it
    // into a failed test.
    bool ok = false;

    BuiltRuntime()
    {
        root = QDir(dir.path()).filePath("built");
        LeRobotTestRuntime runtime(root);
        zip = QDir(dir.path()).filePath("lerobot-runtime.zip");
        // The archive is attempted only when the runtime was generated, so true means that both
        // steps worked.
        ok = runtime.ok() && makeRuntimeArchive({"folder", root, "runtime", zip});
        bytes = fileBytes(zip);
    }
};

QString sha256Of(const QByteArray &bytes)
{
    Sha256Hasher hasher;
    hasher.addData(bytes);
    return hasher.hexDigest();
}

// The five texts go into one arg call, which fills the placeholders in a single pass; chained
// calls could replace a percent sequence inside an inserted URL. That form takes strings only,
// hence the converted size, which still lands unquoted and so reads as a JSON number.
QByteArray manifestFor(const QString &version, const QString &platform, const QString &url, qint64 size,
                       const QString &sha256)
{
    return QStringLiteral(R"({"schemaVersion": 2, "components": {"lerobot-runtime": {"version": "%1",
        "series": "lerobot-vla", "platforms": {"%2": {"url": "%3", "size": %4, "sha256": "%5", "nativeVerified": true}}}}})")
        .arg(version, platform, url, QString::number(size), sha256)
        .toUtf8();
}

// Throws: the training probe could not run.
class FailingCapabilities : public LeRobotTrainingCapabilityService {
public:
    QCoro::Task<LeRobotTrainingCapabilities> inspectTrainingCapabilities() override
    {
        throw std::runtime_error("probe failed");
        // Unreachable, but its presence makes this function a coroutine. Without it the exception
        // would leave the plain call at once instead of being stored in the task and rethrown
        // where the gate awaits it.
        co_return LeRobotTrainingCapabilities();
    }
};

// The built runtime is shared by the suite and only read or copied. The home folder, server and
// gate are made anew for each test, so installations do not leak from one test to the next.
class LeRobotRuntimeGateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Runs before any test opens a connection, so the loopback server's certificate is already
        // accepted when a gate asks for the manifest.
        UpdateFeedServer::trustFixtureCertificate();
        built_ = new BuiltRuntime();
    }
    static void TearDownTestSuite()
    {
        delete built_;
        built_ = nullptr;
    }
    // A fatal failure here keeps the test body from running, so a broken build is reported as such
    // and not as a timeout in the gate.
    void SetUp() override { ASSERT_TRUE(built_->ok); }

    QString path(const QString &name) const { return QDir(home_.path()).filePath(name); }
    QString runtimeRoot() const { return path("home/.orvexdeck/lerobot/runtime"); }

    // The generated runtime copied in place, as an earlier installation left it.
    void installBuiltRuntime(const QString &version = QString())
    {
        QDir().mkpath(QFileInfo(runtimeRoot()).path());
        // The target must not exist yet: cp would then put the copy inside it as a subfolder. Only
        // the parent is created for that reason, and a test that installs repeatedly removes the
        // root first. The -a option keeps links and file modes, which the executables need.
        ASSERT_EQ(QProcess::execute("/bin/cp", {"-a", built_->root, runtimeRoot()}), 0);
        if (!version.isEmpty()) {
            const QString metadata = runtimeRoot() + "/orvexdeck-runtime.json";
            QByteArray text = fileBytes(metadata);
            // Matches the exact spelling in the generated metadata. If the generator wrote another
            // version or spacing, nothing would be replaced and the copy would keep its own
            // version.
            text.replace("\"runtimeVersion\": \"1.3.0\"", "\"runtimeVersion\": \"" + version.toUtf8() + "\"");
            writeBytes(metadata, text);
        }
    }
    // The package shipped beside the application, announced as this version.
    void bundle(const QString &version, const QString &sha256 = QString())
    {
        QDir().mkpath(path("bundle"));
        // QFile::copy refuses to overwrite, so a second call in the same test needs the old
        // archive gone first.
        QFile::remove(path("bundle/lerobot-runtime.zip"));
        QFile::copy(built_->zip, path("bundle/lerobot-runtime.zip"));
        // The archive is the same whatever version is announced. Passing another digest makes the
        // check fail while the file itself stays intact. The manifest's URL uses the reserved
        // invalid domain, so an install that succeeds must have used the local file.
        writeBytes(path("bundle/manifest.json"),
                   manifestFor(version, "linux-x64", "https://runtimes.invalid/r/lerobot-runtime.zip",
                               built_->bytes.size(), sha256.isEmpty() ? sha256Of(built_->bytes) : sha256));
    }
    // Serves the archive and a manifest naming it under the given platform. A platform other than
    // linux-x64 leaves the gate, which start() fixes to that id, without an entry of its own.
    void serveRemote(const QString &version, const QString &platform = "linux-x64")
    {
        server_.serveBytes("/runtimes/lerobot-runtime.zip", built_->bytes);
        server_.serveBytes("/orvexdeck/runtimes/manifest.json",
                           manifestFor(version, platform, server_.url("/runtimes/lerobot-runtime.zip").toString(),
                                       built_->bytes.size(), sha256Of(built_->bytes)),
                           "application/json");
    }

    // Builds a gate over the test's folders and starts it. A second call destroys the previous
    // gate, so pointers from earlier calls become invalid, while the recorded views stay until a
    // test clears them.
    LeRobotRuntimeGate *start(std::shared_ptr<LeRobotTrainingCapabilityService> capabilities = {})
    {
        QDir().mkpath(path("bundle"));
        QDir().mkpath(path("app"));
        const LeRobotRuntimePaths paths = LeRobotRuntimePaths::fromRuntimeRoot(runtimeRoot());
        auto system = std::make_shared<SystemLeRobotRuntimeService>(
            paths, LeRobotWorkspacePaths(path("home/.orvexdeck/lerobot/workspace")));
        RuntimeDownloadServiceOptions options;
        options.manifestUrl = server_.url("/orvexdeck/runtimes/manifest.json");
        const QString bundleFolder = path("bundle");
        options.bundleDirectory = [bundleFolder] { return bundleFolder; };
        // Fixed so that the choice of package does not depend on the machine running the tests.
        options.platformId = "linux-x64";
        options.installer.applicationFolder = path("app");
        gate_ = std::make_unique<LeRobotRuntimeGate>(
            LeRobotRuntimeGate::Services{system, capabilities ? capabilities : system,
                                         std::make_shared<RuntimeDownloadService>(options), paths});
        // Connected after gate_ is set, because the handler reads it, and before start(), so that
        // the first changes are recorded too.
        QObject::connect(gate_.get(), &LeRobotRuntimeGate::changed, [this] { views_.append(gate_->view()); });
        gate_->start();
        return gate_.get();
    }
    // Says that no work is pending, not that it went well. Callers therefore add what they expect,
    // such as a report, a message or an offer.
    bool settled() const
    {
        return gate_->checked() && !gate_->offerLoading() && !gate_->downloading();
    }
    bool sawAction(const QString &action) const
    {
        return std::any_of(views_.begin(), views_.end(), [&](const QVariantMap &v) { return v["action"] == action; });
    }
    // Looks through the recorded views, so a button that appeared only briefly counts as well.
    bool sawButton() const
    {
        return std::any_of(views_.begin(), views_.end(),
                           [](const QVariantMap &v) { return !v["primaryLabel"].toString().isEmpty(); });
    }

    static BuiltRuntime *built_;
    QTemporaryDir home_;
    UpdateFeedServer server_;
    // Declared after the folder and the server, so it is destroyed before them and does not
    // outlive what it works on.
    std::unique_ptr<LeRobotRuntimeGate> gate_;
    QList<QVariantMap> views_;
};

BuiltRuntime *LeRobotRuntimeGateTest::built_ = nullptr;

TEST_F(LeRobotRuntimeGateTest, InstallsTheLocalPackageByItselfAndGoesAway)
{
    bundle("1.3.0");
    LeRobotRuntimeGate *gate = start();
    ASSERT_TRUE(spinUntil([&] { return settled() && gate->report(); }, 180000));
    ASSERT_TRUE(gate->report()->ready()) << gate->message().value_or("").toStdString();
    EXPECT_FALSE(gate->needsDownload());
    // Either action proves that the local path was taken; which of them gets recorded depends on
    // when the changes are signalled.
    EXPECT_TRUE(sawAction("readingLocal") || sawAction("progress"));
    EXPECT_TRUE(std::any_of(views_.begin(), views_.end(),
                            [](const QVariantMap &v) { return v["stageText"] == "正在确认 SO-ARM101 已就绪…"; }));
    EXPECT_FALSE(sawButton()) << "a local package never waits for the user";
    EXPECT_TRUE(QFileInfo(runtimeRoot() + "/bin/lerobot-record").isExecutable());
    // Not even the remote manifest is asked for when the bundle has a usable package.
    EXPECT_TRUE(server_.requests().isEmpty()) << "nothing is fetched";
}

TEST_F(LeRobotRuntimeGateTest, ALocalUpdateRunsWithoutAskingAndItsFailureKeepsTheCurrentVersion)
{
    installBuiltRuntime();
    // Sixty-four letters have the length of a SHA-256 digest in hex, so the manifest is well
    // formed and the failure comes from the comparison with the archive.
    bundle("1.4.0", QString(64, 'a')); // a package that fails its check
    LeRobotRuntimeGate *gate = start();
    ASSERT_TRUE(spinUntil([&] { return settled() && gate->message(); }, 180000));
    EXPECT_TRUE(gate->updateAvailable());
    // The installed version still works, yet the gate stays up until the user chooses;
    // continueWithExisting() below is what takes it away.
    EXPECT_TRUE(gate->needsDownload());
    const QVariantMap view = gate->view();
    EXPECT_EQ(view["primaryLabel"], "继续使用当前版本");
    EXPECT_EQ(view["secondaryLabel"], "在线修复");
    EXPECT_EQ(view["explanation"], "SO-ARM101 更新未完成，但当前版本仍可正常使用。可以继续体验，也可以联网修复后再继续。");

    QStringList announced;
    // Connected before the call that announces. Comparing the whole list also proves that the text
    // is announced exactly once.
    QObject::connect(gate, &LeRobotRuntimeGate::statusAnnounced, [&](const QString &text) { announced.append(text); });
    gate->continueWithExisting();
    EXPECT_FALSE(gate->needsDownload());
    EXPECT_EQ(announced, QStringList{"SO-ARM101 更新未完成，已继续使用当前可用版本。下次进入时会再次检查更新。"});

    // With a sound package the same update replaces the runtime by itself.
    bundle("1.4.0");
    // The failed attempt recorded views with a button, which would make the last check fail for
    // the wrong reason.
    views_.clear();
    LeRobotRuntimeGate *again = start();
    ASSERT_TRUE(spinUntil([&] { return settled() && again->report() && !again->updateAvailable(); }, 180000));
    EXPECT_TRUE(again->report()->ready()) << again->message().value_or("").toStdString();
    EXPECT_FALSE(sawButton());
}

TEST_F(LeRobotRuntimeGateTest, OffersTheDownloadPausesAt40PercentAndResumesFromThere)
{
    serveRemote("1.3.0");
    // Whole bytes after integer division: an archive of 1,001 bytes gives 4,004 / 10 = 400. The
    // same number is later compared with the partial file, the paused progress and the resumed
    // request.
    const qint64 held = built_->bytes.size() * 4 / 10;
    server_.stallAt(held);
    LeRobotRuntimeGate *gate = start();
    ASSERT_TRUE(spinUntil([&] { return settled() && gate->offeredPackage(); }, 60000));
    QVariantMap view = gate->view();
    EXPECT_EQ(view["title"], "准备 SO-ARM101");
    EXPECT_EQ(view["primaryLabel"], "下载并继续");
    EXPECT_EQ(view["showsSummary"], true);

    gate->download();
    // The partial file lies in a folder beside the runtime root, not inside it, and takes its name
    // from the offered package.
    const QString part = runtimeRoot() + ".download/" + RuntimeInstaller::archiveFileName(*gate->offeredPackage())
        + ".part";
    // Pausing only after the file has reached the stall point makes the kept byte count exact. The
    // next wait is separate because the reported progress need not keep step with the file.
    ASSERT_TRUE(pollUntil([&] { return QFileInfo(part).size() == held; }, 60000));
    ASSERT_TRUE(spinUntil([&] { return gate->progress() && gate->progress()->stage == Stage::downloading; }));
    EXPECT_TRUE(gate->view()["stageText"].toString().startsWith("正在下载… "));
    EXPECT_EQ(gate->view()["showsPause"], true);
    gate->pause();
    ASSERT_TRUE(spinUntil([&] { return !gate->downloading(); }, 30000));
    ASSERT_TRUE(gate->progress());
    EXPECT_EQ(gate->progress()->stage, Stage::paused);
    EXPECT_EQ(gate->progress()->doneBytes, held);
    view = gate->view();
    EXPECT_EQ(view["title"], "SO-ARM101 准备已暂停");
    EXPECT_EQ(view["primaryLabel"], "继续下载");

    // The stall has to be lifted first, or the resumed transfer could be held again. Resuming uses
    // the same download() call as starting.
    server_.stallAt(std::nullopt);
    gate->download();
    ASSERT_TRUE(spinUntil([&] { return settled() && gate->report() && gate->report()->ready(); }, 180000))
        << gate->message().value_or("").toStdString();
    EXPECT_FALSE(gate->needsDownload());
    // Offsets count from zero, so with 400 bytes kept (0 to 399) the first missing one is 400 and
    // the header reads "bytes=400-". A restart from the beginning would not carry this range.
    EXPECT_EQ(server_.requests().last().range, "bytes=" + QByteArray::number(held) + "-");
}

TEST_F(LeRobotRuntimeGateTest, ADroppedDownloadShowsTheFailureAndOffersARetry)
{
    serveRemote("1.3.0");
    // The connection ends after 100,000 bytes, and the message must name that amount as kept. The
    // expected text uses the shared formatting helper, so the rounding is not spelled out here.
    server_.dropAt({100000});
    LeRobotRuntimeGate *gate = start();
    ASSERT_TRUE(spinUntil([&] { return settled() && gate->offeredPackage(); }, 60000));
    gate->download();
    ASSERT_TRUE(spinUntil([&] { return !gate->downloading() && gate->message(); }, 60000));
    const QVariantMap view = gate->view();
    EXPECT_EQ(view["title"], "SO-ARM101 准备未完成");
    EXPECT_EQ(view["primaryLabel"], "重新尝试");
    EXPECT_EQ(view["message"], "网络连接提前结束，已保留 " + runtimeGigabytesText(100000) + " GB 下载进度。");
}

TEST_F(LeRobotRuntimeGateTest, ManifestsWithoutAUsablePackageSayWhy)
{
    // Another platform's package leaves nothing to press, since trying again would find the same
    // manifest. An outdated version offers online repair instead. Neither case yields an offered
    // package.
    struct Case {
        const char *name;
        QString version;
        QString platform;
        QString message;
        QString primary;
    } cases[] = {
        {"only another platform", "1.3.0", "macos-arm64", unsupportedRuntimePlatformMessage("linux-x64"), ""},
        {"an outdated version", "1.2.0", "linux-x64", outdatedLeRobotRuntimeMessage("1.2.0"), "在线修复"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the manifest at the same address before the next gate starts and reads it.
        serveRemote(c.version, c.platform);
        LeRobotRuntimeGate *gate = start();
        ASSERT_TRUE(spinUntil([&] { return settled() && gate->message(); }, 60000));
        EXPECT_EQ(gate->message(), c.message);
        EXPECT_EQ(gate->view()["primaryLabel"], c.primary);
        EXPECT_FALSE(gate->offeredPackage());
    }
}

TEST_F(LeRobotRuntimeGateTest, InstalledRuntimesThatCannotServeAskForTheGate)
{
    // Three ways to be unusable: nothing installed, a version below the generated 1.3.0, and the
    // right version with a required program removed. All must yield a report that is present but
    // not ready.
    struct Case {
        const char *name;
        std::function<void()> prepare;
    } cases[] = {
        {"missing", [] {}},
        {"version 1.2.9", [this] { installBuiltRuntime("1.2.9"); }},
        {"contract broken", [this] {
             installBuiltRuntime();
             QFile::remove(runtimeRoot() + "/bin/lerobot-record");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case installed; otherwise the copy would land inside the old
        // folder.
        QDir(runtimeRoot()).removeRecursively();
        c.prepare();
        LeRobotRuntimeGate *gate = start();
        ASSERT_TRUE(spinUntil([&] { return settled(); }, 120000));
        ASSERT_TRUE(gate->report());
        EXPECT_FALSE(gate->report()->ready());
        EXPECT_TRUE(gate->needsDownload());
        // The remote manifest is not served: the offer fails with online repair offered.
        EXPECT_TRUE(gate->repairAvailable());
    }
}

TEST_F(LeRobotRuntimeGateTest, ARepairOfferOnAReadyRuntimeAndAFailedCapabilityProbe)
{
    installBuiltRuntime();
    // Only the training probe is replaced. The inspection remains real, so the runtime counts as
    // ready although the probe throws.
    LeRobotRuntimeGate *gate = start(std::make_shared<FailingCapabilities>());
    ASSERT_TRUE(spinUntil([&] { return settled() && gate->trainingCapabilitiesChecked(); }, 120000));
    ASSERT_TRUE(gate->report()->ready());
    EXPECT_FALSE(gate->needsDownload());
    EXPECT_EQ(gate->trainingDevice(), "cpu");
    ASSERT_TRUE(gate->trainingCapabilities());
    // A failed probe still yields capabilities: marked as not probed, with the cpu device and the
    // SmolVLA answer taken from the inspection report.
    EXPECT_FALSE(gate->trainingCapabilities()->probed);
    EXPECT_EQ(gate->trainingCapabilities()->smolVlaAvailable, leRobotSmolVlaAvailableFromReport(*gate->report()));

    // A task found files missing although the inspection finds none.
    serveRemote("1.3.0");
    bool done = false;
    // The lambda must stay a named variable: the coroutine reaches its captures through the lambda
    // object, which has to live until the coroutine ends. The flag tells when that is, as the
    // returned task is dropped.
    auto offering = [&]() -> QCoro::Task<> {
        auto repairing = gate->offerRuntimeRepair();
        co_await repairing;
        done = true;
    };
    offering();
    // The added check appears in the report while the repair offer may still be loading, so the
    // gate is examined here first and the end of the offer awaited separately.
    ASSERT_TRUE(spinUntil([&] { return gate->report() && gate->report()->check("runtime-repair"); }, 120000));
    EXPECT_TRUE(gate->needsDownload());
    EXPECT_EQ(gate->report()->check("runtime-repair")->detail, "任务运行时发现支持文件缺失，OrvexDeck 正在自动修复。");
    ASSERT_TRUE(spinUntil([&] { return done; }, 60000));
    EXPECT_TRUE(gate->offeredPackage());
    // A runtime is there but incomplete: the gate speaks of an update.
    EXPECT_EQ(gate->view()["primaryLabel"], "开始更新");
}

} // namespace
