/*
 * Drives the in-app updater from an offered update to the restart, against a local feed server and
 * a fake installer. A run checks whether the update can be installed here, takes the stage
 * folder's lock, downloads into a .part file, verifies the digest and unpacks; the restart then
 * waits for pending saves before the swap. Failures and cancelling release the lock, while a
 * finished run keeps it. The last case covers the start of the new version, which writes the
 * heartbeat and clears the stage.
 */
#include "update_test_support.h"

#include "common/save_chain.h"
#include "updates/app_updater.h"
#include "updates/manual_only_app_installer.h"
#include "updates/update_stage_exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Stands in for the platform installer: records what it is asked and fails on request.
class TestInstaller : public AppInstaller {
public:
    explicit TestInstaller(QString stage) : stage_(std::move(stage)) {}

    QString stageDirectory() const override { return stage_; }
    // An empty value lets the update go on; a text ends the run in ManualOnly with that text as
    // its message.
    QCoro::Task<std::optional<QString>> blockingReason() override { co_return std::optional<QString>(blocking); }
    // The archive is noted before a failure is thrown, so unpacked counts attempts. The returned
    // bundle path is not created on disk; the tests compare it as text.
    QCoro::Task<QString> unpack(QString archive) override
    {
        unpacked << archive;
        // The two exception types take different paths: the text of a stage exception is shown as
        // it is, while another error gets a prefix, as the failure cases below expect.
        if (unpackFailure == Failure::Stage)
            throw UpdateStageException(QStringLiteral("安装包内容异常，未找到应用。"));
        if (unpackFailure == Failure::Other)
            throw OrvexException(QStringLiteral("磁盘已满。"));
        co_return QDir(unpackDirectory()).filePath(QStringLiteral("OrvexDeck.app"));
    }
    // Throws before noting the bundle, so installed holds just the swaps that went through. The
    // co_return makes this a coroutine, which carries the exception in its task to whoever awaits
    // it.
    QCoro::Task<> installAndRelaunch(QString newBundle) override
    {
        if (swapFails)
            throw MacOsSwapException(QStringLiteral("原子替换失败（errno 18）。"));
        installed << newBundle;
        co_return;
    }

    enum class Failure { None, Stage, Other };
    std::optional<QString> blocking;
    Failure unpackFailure = Failure::None;
    bool swapFails = false;
    QStringList unpacked;
    QStringList installed;

private:
    QString stage_;
};

class AppUpdaterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UpdateFeedServer::trustFixtureCertificate(); }

    // Names the stage folder without creating it, which lets a test check that a refused update
    // leaves no folder behind.
    void SetUp() override
    {
        stageDir_ = QDir(folder_.path()).filePath(QLatin1String(updateStageDirName));
        installer_ = std::make_shared<TestInstaller>(stageDir_);
        archive_ = serveArchive(server_, QStringLiteral("/OrvexDeck-1.0.0.zip"), 400000);
    }

    std::unique_ptr<AppUpdater> makeUpdater(const AppUpdateInfo &info)
    {
        AppUpdater::Options options;
        options.installer = installer_;
        options.createHttpClient = [] { return loopbackClient(); };
        options.idleTimeout = 5s;
        auto updater = std::make_unique<AppUpdater>(info, options);
        // Connected after construction, so the initial Available is not in phases_. An entry is
        // added for each changed signal, even if the phase is the same as before.
        QObject::connect(updater.get(), &AppUpdater::changed, [this, u = updater.get()] { phases_ << u->phase(); });
        return updater;
    }

    // Starts the updater and spins the event loop until start() has finished, whatever phase it
    // ends in. A failed ASSERT leaves just this helper, so callers still check the phase.
    static void runToEnd(AppUpdater &updater)
    {
        // On the heap because the coroutine may outlast this function if the wait times out; a
        // flag on the stack would then be written after its end.
        const auto outcome = std::make_shared<bool>(false);
        // Takes its values as parameters, not captures: parameters are copied into the coroutine,
        // while captures would vanish with the lambda.
        auto run = [](AppUpdater *u, std::shared_ptr<bool> done) -> QCoro::Task<> {
            QCoro::Task<> starting = u->start();
            co_await std::move(starting);
            *done = true;
        };
        run(&updater, outcome);
        ASSERT_TRUE(spinUntil([&] { return *outcome; }, 60000));
    }

    QTemporaryDir folder_;
    QString stageDir_;
    UpdateFeedServer server_;
    std::shared_ptr<TestInstaller> installer_;
    ServedArchive archive_;
    QList<AppUpdatePhase::Value> phases_;
};

} // namespace

TEST_F(AppUpdaterTest, RunsThroughDownloadVerificationAndUnpackToReadyToRestart)
{
    auto updater = makeUpdater(archive_.info);
    EXPECT_EQ(updater->phase(), AppUpdatePhase::Available);
    runToEnd(*updater);

    EXPECT_EQ(updater->phase(), AppUpdatePhase::ReadyToRestart);
    EXPECT_EQ(updater->message(), "");
    ASSERT_GE(phases_.size(), 4);
    EXPECT_EQ(phases_.front(), AppUpdatePhase::Downloading);
    EXPECT_TRUE(phases_.contains(AppUpdatePhase::Verifying));
    // The last signal is for ReadyToRestart, so the entry before it must be Installing.
    EXPECT_EQ(phases_.at(phases_.size() - 2), AppUpdatePhase::Installing);
    // The archive is handed over under its final name, without the .part ending it has while
    // downloading.
    EXPECT_EQ(installer_->unpacked, QStringList{QDir(stageDir_).filePath("OrvexDeck-1.0.0.zip")});
    EXPECT_TRUE(QFile::exists(updater->stage()->lockFile())) << "the lock stays held until the process ends";

    // Starting again while ready does nothing.
    runToEnd(*updater);
    EXPECT_EQ(installer_->unpacked.size(), 1);
}

TEST_F(AppUpdaterTest, UpdatesThatCannotBeInstalledHereEndInManualOnly)
{
    AppUpdateInfo pageOnly = archive_.info;
    // The same archive offered over plain http, which the updater refuses even though the
    // installer would accept it.
    pageOnly.url = QStringLiteral("http://127.0.0.1:%1/OrvexDeck-1.0.0.zip").arg(server_.port());
    auto insecure = makeUpdater(pageOnly);
    runToEnd(*insecure);
    EXPECT_EQ(insecure->phase(), AppUpdatePhase::ManualOnly);
    EXPECT_EQ(insecure->message(), "当前系统暂不支持应用内更新，请从下载页获取新版本。");

    installer_->blocking = QStringLiteral("应用所在位置不可写，请从下载页手动更新。");
    auto blocked = makeUpdater(archive_.info);
    runToEnd(*blocked);
    EXPECT_EQ(blocked->phase(), AppUpdatePhase::ManualOnly);
    EXPECT_EQ(blocked->message(), "应用所在位置不可写，请从下载页手动更新。");
    // Covers both updaters above: the refusal comes before the first request to the server.
    EXPECT_TRUE(server_.requests().isEmpty());
    EXPECT_FALSE(QDir(stageDir_).exists()) << "nothing was touched";

    // This build's own installer sends every update to the download page.
    AppUpdater::Options options;
    options.installer = std::make_shared<ManualOnlyAppInstaller>(QDir(folder_.path()).filePath("bin"));
    AppUpdater linux(archive_.info, options);
    runToEnd(linux);
    EXPECT_EQ(linux.phase(), AppUpdatePhase::ManualOnly);
    EXPECT_EQ(linux.message(), "当前系统暂不支持应用内更新，请从下载页获取新版本。");
}

TEST_F(AppUpdaterTest, LockHeldByAnotherUpdaterFailsAndRetryRunsAgain)
{
    // A second stage object on the same folder plays the other window; the lock has to hold
    // between two objects of one process too.
    auto holder = std::make_unique<UpdateStage>(stageDir_, loopbackClient(), 5s);
    std::optional<bool> held;
    auto lock = [&]() -> QCoro::Task<> {
        QCoro::Task<bool> locking = holder->tryLock();
        held = co_await std::move(locking);
    };
    lock();
    // Read without spinning the event loop, so a tryLock() that has not finished by now counts as
    // not held.
    ASSERT_TRUE(held.value_or(false));

    auto updater = makeUpdater(archive_.info);
    runToEnd(*updater);
    EXPECT_EQ(updater->phase(), AppUpdatePhase::Failed);
    EXPECT_EQ(updater->message(), "另一个窗口正在更新，请稍候。");

    holder->unlock();
    // The same updater object is started again, so Failed must not be a dead end.
    runToEnd(*updater); // "重试"
    EXPECT_EQ(updater->phase(), AppUpdatePhase::ReadyToRestart);
}

TEST_F(AppUpdaterTest, CancelReturnsToAvailableReleasesTheLockAndTheNextStartResumes)
{
    // The server stops sending after 150000 bytes, which holds the download at a known point while
    // the test cancels it.
    server_.stallAt(150000);
    auto updater = makeUpdater(archive_.info);
    updater->requestStart();
    const QString part = QDir(stageDir_).filePath("OrvexDeck-1.0.0.zip.part");
    // Waits for the size on disk and not for the phase, because the resumed request is worked out
    // from this file.
    ASSERT_TRUE(spinUntil([&] { return QFileInfo(part).size() == 150000; }));
    EXPECT_EQ(updater->phase(), AppUpdatePhase::Downloading);
    updater->requestStart(); // a second start while downloading does nothing
    updater->cancel();
    // No events are processed between cancel() and these checks, so the phase, the progress and
    // the lock must change within the call itself.
    EXPECT_EQ(updater->phase(), AppUpdatePhase::Available);
    EXPECT_FALSE(updater->progress().has_value());
    EXPECT_FALSE(QFile::exists(updater->stage()->lockFile()));
    // The abandoned run winds down without touching the phase.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(updater->phase(), AppUpdatePhase::Available);

    server_.stallAt(std::nullopt);
    // Drops the request of the cancelled run, so the count below covers the resumed run alone.
    server_.clearRequests();
    runToEnd(*updater);
    EXPECT_EQ(updater->phase(), AppUpdatePhase::ReadyToRestart);
    ASSERT_EQ(server_.requests().size(), 1);
    // The part file holds bytes 0 to 149999, so the next one to ask for is 150000.
    EXPECT_EQ(server_.requests().front().range, "bytes=150000-");
}

TEST_F(AppUpdaterTest, DownloadAndUnpackFailuresCarryTheirTextsAndReleaseTheLock)
{
    // arrange spoils either the offered info or the installer; message is the full text the user
    // then sees.
    struct Case {
        const char *name;
        std::function<void(AppUpdateInfo &, TestInstaller &)> arrange;
        const char *message;
    };
    const Case cases[] = {
        {"wrong digest", [](AppUpdateInfo &info, TestInstaller &) { info.sha256 = QString(64, QLatin1Char('0')); },
         "安装包校验失败，已丢弃。请稍后重试。"},
        {"bad archive", [](AppUpdateInfo &, TestInstaller &i) { i.unpackFailure = TestInstaller::Failure::Stage; },
         "安装包内容异常，未找到应用。"},
        {"other unpack error", [](AppUpdateInfo &, TestInstaller &i) { i.unpackFailure = TestInstaller::Failure::Other; },
         "安装准备失败：磁盘已满。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Files or a failure setting left by the row before must not decide this one's result.
        QDir(stageDir_).removeRecursively();
        installer_->unpackFailure = TestInstaller::Failure::None;
        // A copy, so a row that changes the digest leaves archive_ intact for the next.
        AppUpdateInfo info = archive_.info;
        c.arrange(info, *installer_);
        auto updater = makeUpdater(info);
        runToEnd(*updater);
        EXPECT_EQ(updater->phase(), AppUpdatePhase::Failed);
        EXPECT_EQ(updater->message(), c.message);
        EXPECT_FALSE(QFile::exists(updater->stage()->lockFile()));
    }
}

TEST_F(AppUpdaterTest, RestartFlushesPendingStoreWritesBeforeInstalling)
{
    auto updater = makeUpdater(archive_.info);
    runToEnd(*updater);
    ASSERT_EQ(updater->phase(), AppUpdatePhase::ReadyToRestart);

    // A store whose save is still running when the user asks to restart.
    SaveChain chain;
    TestGate gate;
    bool saved = false;
    // Refers to the gate and the flag by reference; both stay alive until the save has run, since
    // the test waits for the installation below.
    SaveChain::Job slowSave = [&]() -> QCoro::Task<> {
        co_await gate.wait();
        saved = true;
    };
    // The updater is not given this chain, yet its restart has to wait for the save in it.
    chain.enqueue(slowSave);

    updater->requestRestartIntoUpdate();
    // Twenty rounds of event processing give a restart that does not wait the chance to show
    // itself.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(installer_->installed.isEmpty()) << "nothing is installed while a save is pending";
    gate.open();
    ASSERT_TRUE(spinUntil([&] { return !installer_->installed.isEmpty(); }));
    EXPECT_TRUE(saved);
    EXPECT_EQ(installer_->installed, QStringList{QDir(stageDir_).filePath("new/OrvexDeck.app")});
}

TEST_F(AppUpdaterTest, RefusedSwapFailsWithTheManualHintAndReleasesTheLock)
{
    installer_->swapFails = true;
    auto updater = makeUpdater(archive_.info);
    runToEnd(*updater);
    ASSERT_EQ(updater->phase(), AppUpdatePhase::ReadyToRestart);
    // The download has succeeded by now and the lock is still held, so this failure has to release
    // it in a later step than the failures above.
    updater->requestRestartIntoUpdate();
    ASSERT_TRUE(spinUntil([&] { return updater->phase() == AppUpdatePhase::Failed; }));
    // The installer's own text comes first, then a space and the hint.
    EXPECT_EQ(updater->message(), "原子替换失败（errno 18）。 请从下载页手动更新。");
    EXPECT_FALSE(QFile::exists(updater->stage()->lockFile()));
}

TEST_F(AppUpdaterTest, StartupConfirmationWritesTheHeartbeatAndClearsTheStage)
{
    const QDir stage(stageDir_);
    for (const char *folder : {"previous.app/Contents", "new/OrvexDeck.app/Contents"})
        stage.mkpath(QLatin1String(folder));
    // Leftovers of the confirmed version next to files that must stay: the unfinished download of
    // 1.1.0 and update.bin, which the update did not make by name.
    for (const char *file : {"OrvexDeck-1.0.0.zip", "relaunch.sh", ".lock", "update.bin", "OrvexDeck-1.1.0.zip.part"}) {
        QFile f(stage.filePath(QLatin1String(file)));
        f.open(QIODevice::WriteOnly);
        f.write("x");
    }
    bool done = false;
    auto confirm = [&]() -> QCoro::Task<> {
        QCoro::Task<> confirming = confirmUpdateStartup(QStringLiteral("1.0.0"), installer_);
        co_await std::move(confirming);
        done = true;
    };
    confirm();
    ASSERT_TRUE(spinUntil([&] { return done; }));

    EXPECT_EQ(QFile(stage.filePath("heartbeat")).open(QIODevice::ReadOnly), true);
    QFile heartbeat(stage.filePath("heartbeat"));
    heartbeat.open(QIODevice::ReadOnly);
    EXPECT_EQ(heartbeat.readAll(), "1.0.0");
    // Hidden entries are listed as well, otherwise a .lock left behind would go unnoticed.
    QStringList left = stage.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left, (QStringList{"OrvexDeck-1.1.0.zip.part", "heartbeat", "update.bin"}));

    // Where no update was ever staged nothing is created.
    auto elsewhere = std::make_shared<TestInstaller>(QDir(folder_.path()).filePath("none/.orvexdeck-update"));
    done = false;
    auto confirmElsewhere = [&]() -> QCoro::Task<> {
        QCoro::Task<> confirming = confirmUpdateStartup(QStringLiteral("1.0.0"), elsewhere);
        co_await std::move(confirming);
        done = true;
    };
    confirmElsewhere();
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_FALSE(QDir(elsewhere->stageDirectory()).exists());
}
