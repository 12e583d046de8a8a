/*
 * Runs the runtime installer from start to finish against local servers and bundled files: space
 * check, download or local read, verification, extraction and the final swap. A test prepares a
 * package and perhaps leftovers in the work folder, then starts an install whose progress events
 * are gathered into a record until the stream closes. Assertions look at those events, at the
 * requests the server saw and at the files on disk. Most download cases swap in a fake extractor
 * and an unknown disk size, so they depend on neither a real archive nor the free space of the
 * machine. Changes to the options must come before the install is started.
 */
#include "fixtures/lerobot_runtime/lerobot_test_runtime.h"
#include "common/sha256_hasher.h"
#include "fixtures/http/loopback_nginx.h"
#include "runtime/runtime_disk_space_probe.h"
#include "runtime/runtime_install_exception.h"
#include "runtime/runtime_installer.h"
#include "runtime/runtime_messages.h"
#include "runtime_archive_test_support.h"
#include "support/await_task.h"
#include "update_feed_server.h"

#include <QFileInfo>
#include <QNetworkProxy>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr qint64 kGiB = 1073741824;
const QString archivePath = QStringLiteral("/runtimes/lerobot.zip");

QString sha256Of(const QByteArray &bytes)
{
    Sha256Hasher hasher;
    hasher.addData(bytes);
    return hasher.hexDigest();
}

// The fixed seed gives the same bytes on each run, so a failure can be repeated. Random content
// also makes a shifted or repeated block visible in a byte comparison, which a constant fill would
// hide.
QByteArray randomBytes(qint64 size, quint32 seed = 11)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(random.bounded(256));
    return bytes;
}

// Shared between the collecting coroutine, which appends to it, and the test, which may look at it
// while the install is still running.
struct InstallRecord {
    std::vector<RuntimeInstallProgress> events;
    bool closed = false;

    // Needs at least one event, as back() on an empty vector is undefined. message() checks for
    // that case itself.
    const RuntimeInstallProgress &last() const { return events.back(); }
    QString message() const { return events.empty() ? QString() : last().message.value_or(QString()); }
    // Folds neighbouring repeats: downloading, downloading, verifying becomes downloading,
    // verifying. A stage that came back later would be listed again, so a wrong order stays
    // visible.
    std::vector<RuntimeInstallStage> stages() const
    {
        std::vector<RuntimeInstallStage> stages;
        for (const RuntimeInstallProgress &event : events) {
            if (stages.empty() || stages.back() != event.stage)
                stages.push_back(event.stage);
        }
        return stages;
    }
};

// Takes both pointers by value, so the coroutine keeps the stream and the record alive while it is
// suspended. An empty optional marks the end of the stream, and only then is closed set, so a
// waiting test sees the full list of events.
QCoro::Task<> collect(std::shared_ptr<RuntimeInstallEvents> events, std::shared_ptr<InstallRecord> record)
{
    for (;;) {
        QCoro::Task<std::optional<RuntimeInstallProgress>> taking = events->next();
        std::optional<RuntimeInstallProgress> event = co_await std::move(taking);
        if (!event)
            break;
        record->events.push_back(*event);
    }
    record->closed = true;
}

// Copies the archive into a runtime folder instead of unpacking it, so download
// cases need no real archive.
QCoro::Task<> copyingExtractor(QString archive, QString destination, std::shared_ptr<const std::atomic_bool>)
{
    // The single top folder and the marker file imitate a real runtime package. archive.bin lets a
    // test compare the downloaded bytes after the final swap, when the work folder is already
    // gone.
    const QString root = QDir(destination).filePath("runtime");
    QDir().mkpath(root);
    writeBytes(root + "/orvexdeck-runtime.json", "{}");
    QFile::copy(archive, root + "/archive.bin");
    co_return;
}

// No answer about free space must not block an install, so this probe lets the other cases reach
// the download.
QCoro::Task<std::optional<qint64>> unknownSpace(QString) { co_return std::nullopt; }

} // namespace

// Holds the paths, options and server of one test. The target and its work folder do not exist at
// first, so a test that wants leftovers writes them itself.
class RuntimeInstallerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UpdateFeedServer::trustFixtureCertificate(); }

    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        target_ = path("home/.orvexdeck/lerobot/runtime");
        // Partial downloads and extractions live beside the target, not inside it, so they survive
        // a failed run without touching an installed runtime.
        work_ = target_ + ".download";
        options_.extractor = copyingExtractor;
        options_.diskSpaceProbe = unknownSpace;
        options_.applicationFolder = path("app");
        QDir().mkpath(options_.applicationFolder);
    }

    QString path(const QString &name) const { return QDir(folder_.path()).filePath(name); }

    // The returned size and hash match the served bytes. Tests for refusals spoil one field
    // afterwards, so just one check can fail.
    RuntimePackage serve(const QByteArray &bytes)
    {
        server_.serveBytes(archivePath, bytes);
        RuntimePackage package;
        package.url = server_.url(archivePath).toString();
        package.size = bytes.size();
        package.sha256 = sha256Of(bytes);
        return package;
    }

    // Returns while the install is still running, which lets a test act in the middle of a
    // download. Each call builds a new network manager and installer, as a restarted application
    // would, so anything a later run resumes comes from disk.
    std::shared_ptr<InstallRecord> start(const RuntimePackage &package,
                                         std::shared_ptr<CancelSignal> token = {})
    {
        auto http = std::make_shared<QNetworkAccessManager>();
        // Keeps a proxy configured on the machine from standing between the test and the loopback
        // server.
        http->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        installer_ = std::make_unique<RuntimeInstaller>(http, options_);
        if (!token)
            token = std::make_shared<CancelSignal>();
        auto record = std::make_shared<InstallRecord>();
        // A QCoro task starts running at once and goes on after its handle is dropped, so the
        // result needs no storing. The rest of the work happens while the event loop runs.
        collect(installer_->install(token, package, target_, work_), record);
        return record;
    }

    // Waits up to two minutes for the stream to close and returns a copy of the record. A timeout
    // is reported but does not stop the test.
    InstallRecord install(const RuntimePackage &package, std::shared_ptr<CancelSignal> token = {})
    {
        auto record = start(package, std::move(token));
        EXPECT_TRUE(spinUntil([&] { return record->closed; }, 120000));
        return *record;
    }

    // The name is derived from the package, so changing sha256 or format in a test also changes
    // which file is looked at, while changing the url does not.
    QString archiveFile(const RuntimePackage &package) const
    {
        return QDir(work_).filePath(RuntimeInstaller::archiveFileName(package));
    }
    QString partFile(const RuntimePackage &package) const { return archiveFile(package) + ".part"; }

    QTemporaryDir folder_;
    QString target_;
    QString work_;
    RuntimeInstallerOptions options_;
    UpdateFeedServer server_;
    std::unique_ptr<RuntimeInstaller> installer_;
};

TEST(RuntimeInstallerNamesTest, NamesTheArchiveAndFormatsGigabytes)
{
    RuntimePackage package;
    package.sha256 = "0123456789abcdef0123";
    // Only the first 16 of the 20 hash characters are used.
    EXPECT_EQ(RuntimeInstaller::archiveFileName(package), "runtime-0123456789abcdef.zip");
    package.sha256 = "abc";
    package.format = "tar";
    // A hash shorter than 16 characters is used whole, and the format becomes the extension.
    EXPECT_EQ(RuntimeInstaller::archiveFileName(package), "runtime-abc.tar");
    package.sha256.clear();
    package.format = "zip";
    package.size = 1000;
    // Without a hash the size stands in for it, so the name never has an empty middle part.
    EXPECT_EQ(RuntimeInstaller::archiveFileName(package), "runtime-1000.zip");
    // 943718400 / 1073741824 is about 0.879, which rounds to one decimal as 0.9.
    EXPECT_EQ(runtimeGigabytesText(943718400), "0.9");
    EXPECT_EQ(runtimeGigabytesText(5 * kGiB + kGiB / 2), "5.5");
    EXPECT_EQ(runtimeGigabytesText(0), "0.0");
    // 5 of 4 bytes would be 1.25 and is capped at 1.0; a total of 0 gives 0.0 instead of a
    // division by zero. The extra parentheses keep the commas in the braces from splitting the
    // macro arguments.
    EXPECT_DOUBLE_EQ((RuntimeInstallProgress{RuntimeInstallStage::downloading, 5, 4}).fraction(), 1.0);
    EXPECT_DOUBLE_EQ((RuntimeInstallProgress{RuntimeInstallStage::downloading, 5, 0}).fraction(), 0.0);
}

TEST(RuntimeDiskSpaceProbeTest, ReadsDfAndGivesNothingWithoutIt)
{
    // The fourth column counts blocks of 1024 bytes, so 60 becomes 61440. The blank line at the
    // end must not be taken for the data row.
    EXPECT_EQ(parseDfAvailableBytes("Filesystem 1024-blocks Used Available Capacity Mounted on\n"
                                    "/dev/sda1 100 40 60 40% /\n\n"),
              60 * 1024);
    // In order: no output, no data row, a row that stops before the available column, and a word
    // where that number belongs.
    for (const char *output : {"", "header only\n", "h\n/dev/sda1 100 40\n", "h\n/dev/sda1 100 40 many 40% /\n"})
        EXPECT_FALSE(parseDfAvailableBytes(output).has_value()) << output;

    QTemporaryDir folder;
    const std::optional<qint64> available = awaitTask(defaultRuntimeDiskSpaceProbe(folder.path()));
    ASSERT_TRUE(available.has_value());
    EXPECT_GT(*available, 0);

    const QByteArray path = qgetenv("PATH");
    // The temporary folder is empty, so df cannot be found through PATH. The check after this is
    // an EXPECT, which does not return early, so the old PATH is put back even when it fails.
    qputenv("PATH", QFile::encodeName(folder.path()));
    EXPECT_FALSE(awaitTask(defaultRuntimeDiskSpaceProbe(folder.path())).has_value());
    qputenv("PATH", path);
}

TEST_F(RuntimeInstallerTest, DownloadsVerifiesAndPromotes)
{
    const QByteArray bytes = randomBytes(3 << 20);
    const RuntimePackage package = serve(bytes);
    const InstallRecord record = install(package);
    using S = RuntimeInstallStage;
    EXPECT_EQ(record.stages(), (std::vector<S>{S::checkingSpace, S::downloading, S::verifying, S::extracting,
                                                 S::finalizing, S::ready}));
    // Event 0 is the space check, so event 1 is the first one of the download.
    EXPECT_EQ(record.events.at(1).doneBytes, 0);
    EXPECT_EQ(record.events.at(1).totalBytes, bytes.size());
    EXPECT_EQ(fileBytes(target_ + "/archive.bin"), bytes);
    EXPECT_FALSE(QFileInfo::exists(work_));
    // With nothing kept on disk, the request must not carry a range.
    EXPECT_TRUE(server_.requests().first().range.isEmpty());
}

TEST_F(RuntimeInstallerTest, ResumesFromThePartialDownload)
{
    const QByteArray bytes = randomBytes(2 << 20);
    const RuntimePackage package = serve(bytes);
    const qint64 kept = 300 * 1024;
    // Leaves the first 307200 bytes as an earlier run would have, so the request has to ask for
    // "bytes=307200-".
    writeBytes(partFile(package), bytes.left(kept));
    const InstallRecord record = install(package);
    ASSERT_EQ(record.last().stage, RuntimeInstallStage::ready) << record.message().toStdString();
    EXPECT_EQ(server_.requests().first().range, "bytes=" + QByteArray::number(kept) + "-");
    EXPECT_EQ(record.events.at(1).stage, RuntimeInstallStage::downloading);
    // The first download event already counts the kept bytes, so a progress bar does not fall back
    // to zero on a resume.
    EXPECT_EQ(record.events.at(1).doneBytes, kept);
    EXPECT_EQ(record.events.at(1).totalBytes, bytes.size());
    EXPECT_EQ(fileBytes(target_ + "/archive.bin"), bytes);
}

TEST_F(RuntimeInstallerTest, StartsOverWhenTheServerIgnoresTheRange)
{
    const QByteArray bytes = randomBytes(1 << 20);
    const RuntimePackage package = serve(bytes);
    // These bytes differ from the package, so the final comparison holds only if they are thrown
    // away and not extended by the full answer.
    writeBytes(partFile(package), QByteArray(1000, 'x')); // not even the right bytes
    server_.setIgnoreRange(true);
    const InstallRecord record = install(package);
    ASSERT_EQ(record.last().stage, RuntimeInstallStage::ready) << record.message().toStdString();
    EXPECT_EQ(fileBytes(target_ + "/archive.bin"), bytes);
}

TEST_F(RuntimeInstallerTest, DropsAPartialDownloadTheServerCannotContinue)
{
    const QByteArray bytes = randomBytes(1 << 20);
    const RuntimePackage package = serve(bytes);
    writeBytes(partFile(package), bytes.left(5000));
    // The install asks to go on from byte 5000, but the shifted answer does not fit there.
    // Appending it would corrupt the file, so the run must fail.
    server_.setRangeStartShift(7);
    const InstallRecord record = install(package);
    EXPECT_EQ(record.last().stage, RuntimeInstallStage::failed);
    EXPECT_EQ(record.message(), "服务器未能继续上次下载，请重试以重新开始。");
    // With the part file gone, the next attempt starts from byte zero and does not meet the same
    // mismatch again.
    EXPECT_FALSE(QFileInfo::exists(partFile(package)));
}

TEST_F(RuntimeInstallerTest, DisconnectsAtFiveOffsetsEndByteIdentical)
{
    const QByteArray bytes = randomBytes(4 << 20);
    const RuntimePackage package = serve(bytes);
    // Offsets count from the start of the whole file. The first run keeps 1 byte, the second
    // resumes there and stops at 65537, and so on. The last offset is 4194303 of 4194304, so the
    // final run has a single byte left to fetch.
    const QList<qint64> offsets{1, 65537, 1000000, 2500000, (4 << 20) - 1};
    server_.dropAt(offsets);
    for (qint64 offset : offsets) {
        const InstallRecord record = install(package);
        ASSERT_EQ(record.last().stage, RuntimeInstallStage::failed);
        EXPECT_EQ(record.message(), "网络连接提前结束，已保留 " + runtimeGigabytesText(offset) + " GB 下载进度。");
        // Checked after every break, so a lost or doubled byte is caught at the run that caused it
        // and not only at the end.
        EXPECT_EQ(fileBytes(partFile(package)), bytes.left(offset));
        EXPECT_FALSE(QFileInfo::exists(QDir(work_).filePath("extract")));
    }
    const InstallRecord record = install(package);
    ASSERT_EQ(record.last().stage, RuntimeInstallStage::ready) << record.message().toStdString();
    EXPECT_EQ(fileBytes(target_ + "/archive.bin"), bytes);
}

TEST_F(RuntimeInstallerTest, PausesAtOnceAndResumesInTheNextRun)
{
    const QByteArray bytes = randomBytes(2 << 20);
    const RuntimePackage package = serve(bytes);
    const qint64 held = 700000;
    server_.stallAt(held);
    auto token = std::make_shared<CancelSignal>();
    auto record = start(package, token);
    // Waits until the held bytes have reached the disk. Firing earlier could pause with fewer
    // bytes, and the exact counts below would then not hold.
    ASSERT_TRUE(pollUntil([&] { return QFileInfo(partFile(package)).size() == held; }, 30000));
    // Fired twice on purpose: a second signal must neither disturb the pause nor change how the
    // record ends.
    token->fire();
    token->fire();
    ASSERT_TRUE(spinUntil([&] { return record->closed; }, 30000));
    EXPECT_EQ(record->last().stage, RuntimeInstallStage::paused);
    EXPECT_EQ(record->last().doneBytes, held);
    EXPECT_EQ(record->last().totalBytes, bytes.size());
    EXPECT_EQ(fileBytes(partFile(package)), bytes.left(held));

    server_.stallAt(std::nullopt);
    // No token is passed, so start() makes a new one and the fired one cannot pause this run too.
    const InstallRecord resumed = install(package);
    ASSERT_EQ(resumed.last().stage, RuntimeInstallStage::ready) << resumed.message().toStdString();
    // The first request belongs to the paused run, so the resumed one is looked up at the end of
    // the list.
    EXPECT_EQ(server_.requests().last().range, "bytes=" + QByteArray::number(held) + "-");
    EXPECT_EQ(fileBytes(target_ + "/archive.bin"), bytes);
}

TEST_F(RuntimeInstallerTest, ResumesFromNginxWithARealRangeAnswer)
{
    const QByteArray bytes = randomBytes(3 << 20, 23);
    // Here nginx answers the range request, so resuming does not rest only on how the test's own
    // server behaves. The different seed gives other content than the rest of the tests.
    writeBytes(path("www/runtime.zip"), bytes);
    const QString certificates = UpdateFeedServer::certificatePath();
    LoopbackNginx nginx(path(""), path("www"), certificates,
                        QFileInfo(certificates).absolutePath() + "/loopback_tls.key");
    ASSERT_TRUE(nginx.listening());
    RuntimePackage package;
    package.url = nginx.url("runtime.zip").toString();
    package.size = bytes.size();
    package.sha256 = sha256Of(bytes);
    // Keeps 1234567 of 3145728 bytes, a cut that falls on no round block boundary.
    writeBytes(partFile(package), bytes.left(1234567));
    const InstallRecord record = install(package);
    ASSERT_EQ(record.last().stage, RuntimeInstallStage::ready) << record.message().toStdString();
    EXPECT_EQ(record.events.at(1).doneBytes, 1234567);
    EXPECT_EQ(fileBytes(target_ + "/archive.bin"), bytes);
}

TEST_F(RuntimeInstallerTest, APeerThatNeverAnswersEndsAtTheHeadLimit)
{
    QTcpServer silent; // accepts, then says nothing (not even the TLS handshake)
    // Port 0 lets the system choose a free port, which is read back for the url below.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    RuntimePackage package;
    package.url = QStringLiteral("https://127.0.0.1:%1/runtime.zip").arg(silent.serverPort());
    package.size = 1000;
    package.sha256 = sha256Of("x");
    options_.connectTimeout = 300ms; // the idle limit stays at 45 s
    const InstallRecord record = install(package);
    EXPECT_EQ(record.message(), "网络长时间无响应，已保留下载进度。恢复网络后重试即可继续。");
}

TEST_F(RuntimeInstallerTest, EndsFailedDownloadsWithTheirMessages)
{
    const QByteArray bytes = randomBytes(1 << 20);
    RuntimePackage package = serve(bytes);

    // Shortens the wait for the stalled transfer below. The option stays set for the later steps
    // of this test as well.
    options_.idleTimeout = 300ms;
    server_.stallAt(100000);
    InstallRecord record = install(package);
    EXPECT_EQ(record.message(), "网络长时间无响应，已保留下载进度。恢复网络后重试即可继续。");
    EXPECT_EQ(QFileInfo(partFile(package)).size(), 100000);
    server_.stallAt(std::nullopt);

    server_.serveStatus(archivePath, 404);
    record = install(package);
    EXPECT_EQ(record.message(), "下载失败，请检查网络后重试。");
    // Both counts must be zero, as this failure reports no download progress.
    EXPECT_EQ(record.last().doneBytes + record.last().totalBytes, 0);

    package.url = "https://127.0.0.1:1/runtimes/lerobot.zip";
    // Nothing is expected to listen on port 1, so the connection itself fails. The hash is
    // unchanged, so the package still maps to the same part file.
    record = install(package);
    EXPECT_EQ(record.message(), "网络连接中断，已保留下载进度。检查网络后重试即可继续。");
    // The 100000 bytes from the stalled run have now outlasted a 404 and a failed connection, so a
    // later retry can still continue from them.
    EXPECT_EQ(QFileInfo(partFile(package)).size(), 100000);
}

TEST_F(RuntimeInstallerTest, DeletesADownloadThatFailsVerification)
{
    const QByteArray bytes = randomBytes(1 << 20);
    // The hash is replaced after serving, so the size still matches and the download completes
    // before verification fails.
    RuntimePackage package = serve(bytes);
    package.sha256 = sha256Of("something else");
    const InstallRecord record = install(package);
    EXPECT_EQ(record.message(), "下载校验未通过，请重新下载。");
    // Neither file may stay: a retry would otherwise find a complete download and fail on the same
    // bytes again.
    EXPECT_FALSE(QFileInfo::exists(archiveFile(package)));
    EXPECT_FALSE(QFileInfo::exists(partFile(package)));
    EXPECT_FALSE(QFileInfo::exists(target_));
}

TEST_F(RuntimeInstallerTest, ReusesCompleteFilesAndClearsStaleOnes)
{
    const QByteArray bytes = randomBytes(1 << 20);
    const RuntimePackage package = serve(bytes);
    // Leftovers of another package and of an interrupted extraction. Neither may stop the install
    // or be mistaken for this package.
    writeBytes(QDir(work_).filePath("runtime-0000000000000000.zip"), "old package");
    writeBytes(QDir(work_).filePath("extract/old/file"), "old extraction");
    writeBytes(partFile(package), bytes); // complete: only moved into place
    InstallRecord record = install(package);
    ASSERT_EQ(record.last().stage, RuntimeInstallStage::ready) << record.message().toStdString();
    // The part file already has the full size, so there is nothing to ask the server for.
    EXPECT_TRUE(server_.requests().isEmpty());
    EXPECT_EQ(record.events.at(1).stage, RuntimeInstallStage::downloading);
    // The download stage is still reported, starting at the full size, so the order of stages
    // stays the same for a listener.
    EXPECT_EQ(record.events.at(1).doneBytes, bytes.size());

    // A complete archive is verified again but not downloaded.
    writeBytes(archiveFile(package), bytes);
    // An unknown file in the work folder must not get in the way either. The target now holds the
    // runtime of the first run, so this run also replaces an installed one.
    writeBytes(QDir(work_).filePath("junk"), "x");
    record = install(package);
    ASSERT_EQ(record.last().stage, RuntimeInstallStage::ready) << record.message().toStdString();
    EXPECT_TRUE(server_.requests().isEmpty());
}

TEST_F(RuntimeInstallerTest, RefusesWhenTheDiskIsTooSmall)
{
    RuntimePackage package;
    package.url = server_.url(archivePath).toString();
    package.size = kGiB;
    package.sha256 = sha256Of("x");
    // Reports exactly 1 GiB free, which the message shows as 1.0. The lambda captures nothing, so
    // its coroutine does not depend on the closure staying alive.
    options_.diskSpaceProbe = [](QString) -> QCoro::Task<std::optional<qint64>> { co_return kGiB; };
    const InstallRecord record = install(package);
    EXPECT_EQ(record.message(), "磁盘空间不足。初始化至少需要 5.5 GB 可用空间，当前约 1.0 GB。");
    // The space check comes before any network traffic, so the server must not have seen a
    // request.
    EXPECT_TRUE(server_.requests().isEmpty());
}

TEST_F(RuntimeInstallerTest, ChecksBundledPackagesAndNeverDeletesThem)
{
    const QByteArray bytes = randomBytes(4096);
    const QString file = path("bundle/lerobot.zip");
    writeBytes(file, bytes);
    RuntimePackage package;
    package.url = QUrl::fromLocalFile(file).toString();
    package.size = bytes.size();
    struct Case {
        qint64 size;
        QString sha256;
        QString fault;
    };
    // The first case claims 4097 bytes for a file of 4096 and needs no hash, because the size
    // already rules it out. The second has the right size, so only the hash can fail.
    const Case cases[] = {
        {bytes.size() + 1, {}, "随软件提供的 SO-ARM101 支持文件不完整"},
        {bytes.size(), sha256Of("x"), "随软件提供的 SO-ARM101 支持文件校验未通过"},
    };
    // With a manifest host: online repair; without: the package's folder and what to set.
    for (const bool onlineRepair : {true, false}) {
        options_.onlineRepair = onlineRepair;
        for (const Case &c : cases) {
            package.size = c.size;
            package.sha256 = c.sha256;
            // The fault is the same in both rounds and only the advice after it changes, depending
            // on onlineRepair.
            EXPECT_EQ(install(package).message(), onlineRepair ? c.fault + "，请使用“在线修复”。"
                                                               : unusableLocalRuntimePackageMessage(c.fault, path("bundle"), false));
            // Unlike a failed download, a bundled file belongs to the application and must stay as
            // it was.
            EXPECT_EQ(fileBytes(file), bytes);
        }
    }
    options_.onlineRepair = true;
    package.size = bytes.size();
    package.sha256 = sha256Of(bytes);
    const InstallRecord record = install(package);
    using S = RuntimeInstallStage;
    // readingBundled takes the place of downloading; the other stages match those of a download.
    EXPECT_EQ(record.stages(), (std::vector<S>{S::checkingSpace, S::readingBundled, S::verifying, S::extracting,
                                                 S::finalizing, S::ready}));
    EXPECT_EQ(fileBytes(target_ + "/archive.bin"), bytes);
    // A successful install must leave the bundle in place too, so it can be installed from again.
    EXPECT_EQ(fileBytes(file), bytes);

    package.url = QUrl::fromLocalFile(path("bundle/gone.zip")).toString();
    // Size and hash are still the correct ones, so the missing file is the only possible cause.
    EXPECT_EQ(install(package).message(), "随软件提供的 SO-ARM101 支持文件缺失，请使用“在线修复”。");
}

TEST_F(RuntimeInstallerTest, InstallsTheZippedTestRuntime)
{
    LeRobotTestRuntime runtime(path("built"));
    ASSERT_TRUE(runtime.ok());
    const QString zip = path("lerobot-runtime.zip");
    // Packs the built folder under one top-level folder named "runtime", the usual shape of a
    // package.
    ASSERT_TRUE(makeRuntimeArchive({"folder", runtime.root(), "runtime", zip}));
    const QByteArray bytes = fileBytes(zip);
    server_.serveFile(archivePath, zip);
    RuntimePackage package;
    package.url = server_.url(archivePath).toString();
    package.size = bytes.size();
    package.sha256 = sha256Of(bytes);
    // Drops the fake extractor and the unknown disk size, so this test runs the default ones and
    // depends on the free space of the machine.
    options_ = RuntimeInstallerOptions{};
    options_.applicationFolder = path("app");

    // Replaces an earlier runtime of this application.
    writeBytes(target_ + "/orvexdeck-runtime.json", "{}");
    // A file that the new package lacks: it would survive if the new runtime were merged into the
    // old one instead of replacing it.
    writeBytes(target_ + "/old-only", "x");
    const InstallRecord record = install(package);
    ASSERT_EQ(record.last().stage, RuntimeInstallStage::ready) << record.message().toStdString();
    EXPECT_FALSE(QFileInfo::exists(target_ + "/old-only"));
    EXPECT_FALSE(QFileInfo::exists(target_ + ".backup"));
    // The trees are equal only if the top-level "runtime" folder of the archive is stripped and
    // does not end up inside the target.
    EXPECT_EQ(treeOf(target_), treeOf(runtime.root()));
    EXPECT_TRUE(QFileInfo(target_ + "/bin/lerobot-record").isExecutable());
    EXPECT_EQ(fileBytes(target_ + "/orvexdeck-runtime.json"), fileBytes(runtime.root() + "/orvexdeck-runtime.json"));
    QProcess python;
    // Starts the interpreter from its final place, which shows that modes, links and the module
    // path still work after unpacking and moving.
    python.start(target_ + "/python/bin/python3", {"-c", "import lerobot; print('ok')"});
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), "ok");
}

TEST_F(RuntimeInstallerTest, UnpacksSeveralTopLevelEntriesAsTheRuntimeAndRefusesOtherFormats)
{
    options_ = RuntimeInstallerOptions{};
    // Keeps the default extractor but not the disk probe, since only the layout of the archive
    // matters here.
    options_.diskSpaceProbe = unknownSpace;
    options_.applicationFolder = path("app");
    const QString zip = path("flat.zip");
    // With no single top folder to strip, the extraction folder as a whole becomes the runtime.
    // The marker file therefore lies at the root of the archive, and 493 is mode 0755.
    ASSERT_TRUE(makeRuntimeArchive({"entries", zip,
                                    R"([["file", "orvexdeck-runtime.json", "{}"], ["dir", "bin/"],
                                        ["file", "bin/tool", "t", 493]])"}));
    const QByteArray bytes = fileBytes(zip);
    RuntimePackage package = serve(bytes);
    InstallRecord record = install(package);
    ASSERT_EQ(record.last().stage, RuntimeInstallStage::ready) << record.message().toStdString();
    EXPECT_EQ(treeOf(target_), QStringList({"bin", "bin/tool", "orvexdeck-runtime.json"}));

    package.format = "tar";
    // The new format gives the archive another name, and the work folder was cleared, so the
    // package is downloaded again before the extractor refuses it.
    record = install(package);
    EXPECT_EQ(record.message(), "不支持的运行环境压缩格式。");
    EXPECT_TRUE(QFileInfo::exists(archiveFile(package))); // downloaded and verified first
    // The refusal comes before the swap, so the runtime installed by the first run is still
    // complete.
    EXPECT_EQ(treeOf(target_), QStringList({"bin", "bin/tool", "orvexdeck-runtime.json"}));
}
