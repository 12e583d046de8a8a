/*
 * Drives the update stage against a local HTTPS server: an offered archive is downloaded into a
 * ".part" file, verified by digest and then kept under its final name. The tests cut, stall,
 * cancel, redirect or proxy the transfer and compare the recorded progress events, the files on
 * disk and the requests the server saw. An interrupted run leaves its part behind and the next run
 * continues from that length, so many tests prepare the same archive twice. The last tests cover
 * the lock file that keeps two updaters out of one stage directory. Every test gets its own
 * temporary folder and server.
 */
#include "update_test_support.h"

#include "support/test_files.h"

#include "updates/update_lock.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <link.h>

using namespace std::chrono_literals;

namespace {

// Replaces the whole content, and the file is closed on return, so the code under test sees all
// bytes. A failed ASSERT leaves only this helper, not the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Asks the dynamic loader which shared objects are mapped into this process right now, so it also
// sees a library opened at run time and not only those linked at start.
bool libcurlLoaded()
{
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            // The name is the path the object was loaded from. The leading slash keeps a library
            // whose name merely ends in "libcurl.so" from matching.
            if (QByteArray(info->dlpi_name).contains("/libcurl.so"))
                *static_cast<bool *>(data) = true;
            // Zero continues the walk; any other value would end it early.
            return 0;
        },
        &found);
    return found;
}

class UpdateStageTest : public ::testing::Test {
protected:
    // Runs once for the suite, before the first fixture and its server exist.
    static void SetUpTestSuite() { UpdateFeedServer::trustFixtureCertificate(); }

    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        // Only the path is set here. Tests that put files into the stage before it has run must
        // create the directory themselves.
        stageDir_ = QDir(folder_.path()).filePath(QLatin1String(updateStageDirName));
    }

    // Each call gives an independent stage on the same directory, so a second one stands for a
    // later run or a competing updater. The idle limit is long enough not to interfere unless a
    // test shortens it.
    std::unique_ptr<UpdateStage> makeStage(std::chrono::milliseconds idle = 60s)
    {
        return std::make_unique<UpdateStage>(stageDir_, loopbackClient(), idle);
    }

    // Declared first and so destroyed last: the folder is removed after the server has gone.
    QTemporaryDir folder_;
    QString stageDir_;
    UpdateFeedServer server_;
};

} // namespace

TEST_F(UpdateStageTest, DownloadsVerifiesAndKeepsTheArchive)
{
    // 3 << 20 is 3145728 bytes, large enough for the download to be reported in several steps.
    const ServedArchive archive = serveArchive(server_, QStringLiteral("/releases/OrvexDeck-1.0.0.zip"), 3 << 20);
    auto stage = makeStage();
    const PreparationRecord record = prepareToEnd(*stage, archive.info);

    ASSERT_FALSE(record.error.has_value()) << record.error->toStdString();
    // The second-last event is read below, so at least two must exist.
    ASSERT_GE(record.events.size(), 2u);
    EXPECT_EQ(record.last(), (UpdateStageProgress{UpdateStagePhase::ready, 3 << 20, 3 << 20, QString()}));
    const UpdateStageProgress &verifying = record.events.at(record.events.size() - 2);
    EXPECT_EQ(verifying.phase, UpdateStagePhase::verifying);
    EXPECT_EQ(verifying.message, "正在校验安装包…");
    // Carries the highest count seen so far; equal neighbours are allowed, a smaller one is not.
    qint64 previous = 0;
    for (const auto &event : record.events) {
        if (event.phase != UpdateStagePhase::downloading)
            continue;
        EXPECT_GE(event.received, previous) << "progress never goes back";
        EXPECT_EQ(event.total, 3 << 20);
        previous = event.received;
    }
    const QString staged = stage->stagedArchiveFor(archive.info);
    EXPECT_EQ(QFileInfo(staged).fileName(), "OrvexDeck-1.0.0.zip");
    EXPECT_EQ(readTestFile(staged), archive.bytes);
    // Once verified, the archive exists under its final name only; a leftover part would be taken
    // for an unfinished download.
    EXPECT_FALSE(QFile::exists(staged + ".part"));

    // A verified archive from an earlier run is used without any request.
    server_.clearRequests();
    // A new stage object has no memory of the first run, so the single ready event comes from what
    // lies on disk.
    const PreparationRecord again = prepareToEnd(*makeStage(), archive.info);
    ASSERT_EQ(again.events.size(), 1u);
    EXPECT_EQ(again.last().phase, UpdateStagePhase::ready);
    EXPECT_TRUE(server_.requests().isEmpty());
}

// libcurl and the libraries it stands on stay out of every start: the download opens it.
TEST_F(UpdateStageTest, LibcurlIsOpenedByTheFirstDownload)
{
    if (libcurlLoaded()) {
        // An earlier test of this process downloaded: check a process of its own.
        QProcess alone;
        // Puts the child's error output into the same stream, so readAll() below shows everything
        // it said when it fails.
        alone.setProcessChannelMode(QProcess::MergedChannels);
        // The filter limits the child to this test, so no earlier download can have opened libcurl
        // there and it takes the path below.
        alone.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=UpdateStageTest.LibcurlIsOpenedByTheFirstDownload")});
        ASSERT_TRUE(alone.waitForFinished(120000));
        EXPECT_EQ(alone.exitCode(), 0) << alone.readAll().toStdString();
        return;
    }
    // The check above and the one at the end enclose this download, which shows that the download
    // itself brings the library in.
    const ServedArchive archive = serveArchive(server_, QStringLiteral("/first.zip"), 1000);
    const PreparationRecord record = prepareToEnd(*makeStage(), archive.info);
    ASSERT_FALSE(record.error.has_value()) << record.error->toStdString();
    EXPECT_EQ(record.last().phase, UpdateStagePhase::ready);
    EXPECT_TRUE(libcurlLoaded());
}

TEST_F(UpdateStageTest, ResumesAfterADroppedConnectionWithARangeRequest)
{
    const ServedArchive archive = serveArchive(server_, QStringLiteral("/a.zip"), 1 << 20);
    // One entry cuts one transfer, after 300000 bytes of the body; the next transfer runs to its
    // end.
    server_.dropAt({300000});
    auto stage = makeStage();

    const PreparationRecord dropped = prepareToEnd(*stage, archive.info);
    ASSERT_FALSE(dropped.error.has_value());
    // A failure arrives as the last event with both counts at 0, not as record.error, which stays
    // empty.
    EXPECT_EQ(dropped.last(), (UpdateStageProgress{UpdateStagePhase::failed, 0, 0, "下载中断，请检查网络后重试。"}));
    const QString part = stage->stagedArchiveFor(archive.info) + ".part";
    EXPECT_EQ(readTestFile(part), archive.bytes.left(300000)) << "the bytes received so far are kept";

    const PreparationRecord resumed = prepareToEnd(*stage, archive.info);
    EXPECT_EQ(resumed.last().phase, UpdateStagePhase::ready);
    const auto requests = server_.requests();
    // The first request asks for everything. The second starts at the length of the part, so only
    // the remaining 748576 of 1048576 bytes are sent again.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requests.at(0).range.isEmpty());
    EXPECT_EQ(requests.at(1).range, "bytes=300000-");
    EXPECT_EQ(readTestFile(stage->stagedArchiveFor(archive.info)), archive.bytes);
}

TEST_F(UpdateStageTest, PartFilesAreResumedRestartedOrDroppedByTheirLength)
{
    const ServedArchive archive = serveArchive(server_, QStringLiteral("/b.zip"), 100);
    struct Case {
        const char *name;
        QByteArray part;
        // Makes the server answer a range request with the whole file.
        bool ignoreRange;
        QByteArray expectedRange; // empty: no range header; "-": no request at all
    };
    const Case cases[] = {
        {"40 of 100 bytes: the rest by range", archive.bytes.left(40), false, "bytes=40-"},
        {"server ignores the range: rewritten from the start", archive.bytes.left(40), true, "bytes=40-"},
        {"complete part: verified without a request", archive.bytes, false, "-"},
        {"longer than the archive: deleted, fetched whole", archive.bytes + "extra", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the finished archive of the previous case would be used as it is, and no
        // request would show how the part was treated.
        QDir(stageDir_).removeRecursively();
        QDir().mkpath(stageDir_);
        auto stage = makeStage();
        const QString staged = stage->stagedArchiveFor(archive.info);
        writeFile(staged + ".part", c.part);
        server_.clearRequests();
        server_.setIgnoreRange(c.ignoreRange);

        const PreparationRecord record = prepareToEnd(*stage, archive.info);
        EXPECT_EQ(record.last().phase, UpdateStagePhase::ready);
        // The same bytes must result in every case. Where the server ignores the range, appending
        // its 100 bytes to the 40 already there would give 140, so the part has to be rewritten.
        EXPECT_EQ(readTestFile(staged), archive.bytes);
        const auto requests = server_.requests();
        if (QByteArray(c.expectedRange) == "-") {
            EXPECT_TRUE(requests.isEmpty());
        } else {
            ASSERT_EQ(requests.size(), 1);
            EXPECT_EQ(requests.front().range, c.expectedRange);
        }
    }
    server_.setIgnoreRange(false);
}

TEST_F(UpdateStageTest, WrongDigestDeletesTheDownload)
{
    ServedArchive archive = serveArchive(server_, QStringLiteral("/c.zip"), 5000);
    // Well formed but not the digest of the served bytes, so the run is not refused at the start
    // and fails only after the download.
    archive.info.sha256 = QStringLiteral("0").repeated(64);
    auto stage = makeStage();
    const PreparationRecord record = prepareToEnd(*stage, archive.info);
    EXPECT_EQ(record.last(), (UpdateStageProgress{UpdateStagePhase::failed, 0, 0, "安装包校验失败，已丢弃。请稍后重试。"}));
    // Unlike an interrupted part, this one must go. It is complete, so the next run would verify
    // it again without a request and fail the same way each time.
    EXPECT_FALSE(QFile::exists(stage->stagedArchiveFor(archive.info) + ".part"));
    EXPECT_FALSE(QFile::exists(stage->stagedArchiveFor(archive.info)));
}

TEST_F(UpdateStageTest, StalledServerEndsWithTheIdleFailureAndKeepsThePart)
{
    const ServedArchive archive = serveArchive(server_, QStringLiteral("/d.zip"), 600000);
    server_.stallAt(250000);
    // The limit is short so that the test need not wait out the usual minute.
    auto stage = makeStage(400ms);
    const PreparationRecord record = prepareToEnd(*stage, archive.info);
    server_.stallAt(std::nullopt);
    EXPECT_EQ(record.last(), (UpdateStageProgress{UpdateStagePhase::failed, 0, 0, "下载长时间无响应，请检查网络后重试。"}));
    // What came before the stall is on disk in full, and the run below continues from there.
    EXPECT_EQ(readTestFile(stage->stagedArchiveFor(archive.info) + ".part"), archive.bytes.left(250000));

    const PreparationRecord resumed = prepareToEnd(*stage, archive.info);
    EXPECT_EQ(resumed.last().phase, UpdateStagePhase::ready);
}

TEST_F(UpdateStageTest, CancelEndsTheRunAndTheNextOneResumes)
{
    const ServedArchive archive = serveArchive(server_, QStringLiteral("/e.zip"), 800000);
    server_.stallAt(200000);
    auto stage = makeStage();
    // Returns while the preparation is still going; the record fills up as the waits below spin.
    auto record = startPreparation(*stage, archive.info);
    const QString part = stage->stagedArchiveFor(archive.info) + ".part";
    // Waiting for exactly the stall position makes the cancel fall in mid-transfer and fixes the
    // size checked afterwards. It also shows that received bytes reach the file before the
    // download ends.
    ASSERT_TRUE(spinUntil([&] { return QFileInfo(part).size() == 200000; }));
    stage->cancel();
    ASSERT_TRUE(spinUntil([&] { return record->finished; }));
    EXPECT_EQ(record->last(), (UpdateStageProgress{UpdateStagePhase::failed, 0, 0, "更新已取消。"}));
    EXPECT_EQ(QFileInfo(part).size(), 200000);

    server_.stallAt(std::nullopt);
    server_.clearRequests();
    // The same stage is used again: a cancel ends one run and does not block later ones.
    const PreparationRecord resumed = prepareToEnd(*stage, archive.info);
    EXPECT_EQ(resumed.last().phase, UpdateStagePhase::ready);
    ASSERT_EQ(server_.requests().size(), 1);
    EXPECT_EQ(server_.requests().front().range, "bytes=200000-");
}

TEST_F(UpdateStageTest, FailuresBecomeEventsWithTheirTexts)
{
    const ServedArchive archive = serveArchive(server_, QStringLiteral("/f.zip"), 100);
    server_.serveStatus(QStringLiteral("/gone.zip"), 404);
    auto stage = makeStage();

    // A copy that keeps the size and digest, so that the changed address is the only reason to
    // fail.
    AppUpdateInfo missing = archive.info;
    missing.url = server_.url(QStringLiteral("/gone.zip")).toString();
    EXPECT_EQ(prepareToEnd(*stage, missing).last().message, "下载失败（HTTP 404）。");

    AppUpdateInfo plain = archive.info;
    plain.url = QStringLiteral("http://127.0.0.1:%1/f.zip").arg(server_.port());
    const PreparationRecord refused = prepareToEnd(*stage, plain);
    // A single event means the address was refused before any download began. Size and digest are
    // in order here, so the http scheme alone decides.
    ASSERT_EQ(refused.events.size(), 1u);
    EXPECT_EQ(refused.last().message, "这个版本没有提供可校验的安装包，请从下载页获取。");

    // Nothing listens there: refused at the socket level.
    AppUpdateInfo unreachable = archive.info;
    unreachable.url = QStringLiteral("https://127.0.0.1:1/f.zip");
    EXPECT_EQ(prepareToEnd(*stage, unreachable).last().message, "下载中断，请检查网络后重试。");
}

TEST_F(UpdateStageTest, RedirectsAreFollowedToHttpsAddressesWithTheRangeKept)
{
    const ServedArchive archive = serveArchive(server_, QStringLiteral("/real.zip"), 400000);
    // The first hop gives a path to be resolved against the current address, the second a full
    // address, so both forms of Location are covered.
    server_.serveRedirect(QStringLiteral("/latest.zip"), 302, "/hop/1");
    server_.serveRedirect(QStringLiteral("/hop/1"), 307, server_.url(QStringLiteral("/real.zip")).toEncoded());
    AppUpdateInfo info = archive.info;
    info.url = server_.url(QStringLiteral("/latest.zip")).toString();
    // The redirect answers do not use up the drop; it hits the archive transfer, which stops at
    // 150000 of 400000 bytes.
    server_.dropAt({150000});
    auto stage = makeStage();

    EXPECT_EQ(prepareToEnd(*stage, info).last().message, "下载中断，请检查网络后重试。");
    const PreparationRecord resumed = prepareToEnd(*stage, info);
    EXPECT_EQ(resumed.last().phase, UpdateStagePhase::ready);
    EXPECT_EQ(readTestFile(stage->stagedArchiveFor(info)), archive.bytes);
    QStringList paths;
    QList<QByteArray> ranges;
    for (const auto &request : server_.requests()) {
        paths << request.path;
        ranges << request.range;
    }
    // The second run starts at the offered address again and walks all the hops instead of
    // remembering where they ended.
    EXPECT_EQ(paths, QStringList({"/latest.zip", "/hop/1", "/real.zip", "/latest.zip", "/hop/1", "/real.zip"}));
    // The range has to survive both redirects; without it the last server would send the archive
    // from its start.
    EXPECT_EQ(ranges.last(), "bytes=150000-");
}

TEST_F(UpdateStageTest, RedirectsThatCannotBeFollowedEndTheDownload)
{
    const ServedArchive archive = serveArchive(server_, QStringLiteral("/real.zip"), 1000);
    server_.serveRedirect(QStringLiteral("/to-plain.zip"), 301,
                          "http://127.0.0.1:" + QByteArray::number(server_.port()) + "/real.zip");
    server_.serveRedirect(QStringLiteral("/loop.zip"), 302, "/loop.zip");
    server_.serveStatus(QStringLiteral("/nowhere.zip"), 302); // no Location
    const struct {
        const char *path;
        const char *message;
        // Requests the server may see: 11 for the loop is the first one plus ten followed
        // redirects. For the plain address it is 1, since /real.zip on this same server would show
        // up as a second.
        int requests;
    } cases[] = {
        {"/to-plain.zip", "下载中断：下载地址被转到了不安全的地址。", 1},
        {"/loop.zip", "下载中断：下载地址转向次数过多。", 11},
        {"/nowhere.zip", "下载中断：服务器的回应无效。", 1},
    };
    auto stage = makeStage();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        server_.clearRequests();
        AppUpdateInfo info = archive.info;
        info.url = server_.url(QString::fromUtf8(c.path)).toString();
        EXPECT_EQ(prepareToEnd(*stage, info).last().message, QString::fromUtf8(c.message));
        EXPECT_EQ(server_.requests().size(), c.requests) << "nothing is fetched from where it was refused to go";
    }
}

namespace {

// An HTTP proxy that tunnels CONNECT requests to their target and notes each request line.
class TunnelProxy : public QTcpServer {
public:
    // Port 0 lets the system pick a free one, which the test reads back through serverPort().
    TunnelProxy() { listen(QHostAddress::LocalHost, 0); }
    // Gets one entry per accepted tunnel, so its size tells how many the client opened.
    QList<QByteArray> requestLines;

protected:
    // Pairs each incoming client with a socket to its target. Bytes are collected until the
    // request head is complete, then the target is connected, and from there on both directions
    // are copied unread. Both sockets are children of the proxy and go away with it.
    void incomingConnection(qintptr descriptor) override
    {
        auto *client = new QTcpSocket(this);
        client->setSocketDescriptor(descriptor);
        auto *target = new QTcpSocket(this);
        // Shared with the handler so that a partly received head survives from one readyRead to
        // the next.
        auto head = std::make_shared<QByteArray>();
        connect(client, &QTcpSocket::readyRead, this, [this, client, target, head] {
            // The target's state tells the two stages apart: unconnected means the head is still
            // being read, anything else means tunnel data.
            if (target->state() != QAbstractSocket::UnconnectedState) {
                target->write(client->readAll());
                return;
            }
            *head += client->readAll();
            // The empty line that ends the head may arrive in a later packet.
            if (!head->contains("\r\n\r\n"))
                return;
            const QByteArray line = head->left(head->indexOf("\r\n"));
            requestLines << line;
            const QList<QByteArray> address = line.split(' ').value(1).split(':');
            target->connectToHost(QString::fromLatin1(address.value(0)), address.value(1).toUShort());
        });
        // The client starts TLS only after this answer, so it must wait until the target is really
        // connected.
        connect(target, &QTcpSocket::connected, client,
                [client] { client->write("HTTP/1.1 200 Connection established\r\n\r\n"); });
        connect(target, &QTcpSocket::readyRead, client, [client, target] { client->write(target->readAll()); });
        // Either end closing closes the other. disconnectFromHost() first sends what is still
        // buffered, so the last bytes of a transfer are not lost.
        connect(target, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        connect(client, &QTcpSocket::disconnected, target, &QTcpSocket::disconnectFromHost);
    }
};

} // namespace

TEST_F(UpdateStageTest, DownloadTakesTheClientsProxy)
{
    const ServedArchive archive = serveArchive(server_, QStringLiteral("/via-proxy.zip"), 300000);
    TunnelProxy proxy;
    ASSERT_TRUE(proxy.isListening());
    auto client = std::make_unique<QNetworkAccessManager>();
    // Set on the network client alone. The stage has to carry it over to the download, which would
    // otherwise go straight to the server and still succeed.
    client->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.serverPort()));
    UpdateStage stage(stageDir_, std::move(client), 60s);

    const PreparationRecord record = prepareToEnd(stage, archive.info);
    EXPECT_EQ(record.last().phase, UpdateStagePhase::ready);
    EXPECT_EQ(readTestFile(stage.stagedArchiveFor(archive.info)), archive.bytes);
    // A finished download alone proves nothing about the proxy; this line does, and it shows that
    // one tunnel carried the whole archive.
    ASSERT_EQ(proxy.requestLines.size(), 1);
    EXPECT_EQ(proxy.requestLines.first(), "CONNECT 127.0.0.1:" + QByteArray::number(server_.port()) + " HTTP/1.1");
}

TEST_F(UpdateStageTest, ArchiveNamesFromTheAddressMustBePlainFileNames)
{
    auto stage = makeStage();
    struct Case {
        const char *url;
        const char *name;
    };
    // The last path segment is taken with its percent escapes left in place, so "%2F" never turns
    // into a separator. An empty name, a parent reference or ".lock", which is the stage's own
    // lock file, falls back to "update.bin".
    const Case cases[] = {
        {"https://dl.example/r/OrvexDeck-1.0.0.zip", "OrvexDeck-1.0.0.zip"},
        {"https://dl.example/r/OrvexDeck.zip/", "OrvexDeck.zip"},
        {"https://dl.example/r/Orvex%20Deck.zip", "Orvex%20Deck.zip"},
        {"https://dl.example", "update.bin"},
        {"https://dl.example/", "update.bin"},
        {"https://dl.example/r/..", "update.bin"},
        {"https://dl.example/r/%2e%2e", "update.bin"}, // the address reads it as ".."
        {"https://dl.example/r/a%2F..%2F..%2Fescape", "a%2F..%2F..%2Fescape"},
        {"https://dl.example/r/.lock", "update.bin"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        AppUpdateInfo info;
        info.url = QString::fromUtf8(c.url);
        const QString staged = stage->stagedArchiveFor(info);
        EXPECT_EQ(QFileInfo(staged).fileName(), QString::fromUtf8(c.name));
        // The rule that matters most: whatever the address says, the archive lies directly in the
        // stage directory.
        EXPECT_EQ(QFileInfo(staged).absolutePath(), QFileInfo(stageDir_).absoluteFilePath());
    }
}

namespace {

// Makes one attempt without spinning the event loop. The coroutine runs up to its first
// suspension, so an attempt that has not finished by then reads as not locked.
bool tryLockNow(UpdateStage &stage)
{
    std::optional<bool> locked;
    auto run = [&]() -> QCoro::Task<> {
        QCoro::Task<bool> locking = stage.tryLock();
        locked = co_await std::move(locking);
    };
    run();
    return locked.value_or(false);
}

} // namespace

TEST_F(UpdateStageTest, LockIsExclusiveWithinAndAcrossProcesses)
{
    auto first = makeStage();
    auto second = makeStage();
    ASSERT_TRUE(tryLockNow(*first));
    // The holder writes its process id into the file, which is what the cases below use to imitate
    // other holders.
    EXPECT_EQ(readTestFile(first->lockFile()), QByteArray::number(QCoreApplication::applicationPid()));
    EXPECT_FALSE(tryLockNow(*second)) << "another updater of this process holds it";
    first->unlock();
    EXPECT_FALSE(QFile::exists(first->lockFile()));
    ASSERT_TRUE(tryLockNow(*second));
    second->unlock();

    // A live other process named in the lock keeps it; an ended one does not.
    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(sleeper.waitForStarted());
    // The trailing newline must not keep the id from being read.
    writeFile(first->lockFile(), QByteArray::number(sleeper.processId()) + "\n");
    EXPECT_FALSE(tryLockNow(*first));
    EXPECT_TRUE(QFile::exists(first->lockFile())) << "the other holder's lock stays";
    first->unlock();
    EXPECT_TRUE(QFile::exists(first->lockFile())) << "unlock never removes a lock it does not hold";
    // Has to be read before the kill, since QProcess reports 0 once the process has ended.
    const qint64 ended = sleeper.processId();
    sleeper.kill();
    // Waiting also reaps the child; until then its id would still exist in the system and the lock
    // would look held.
    sleeper.waitForFinished();
    writeFile(first->lockFile(), QByteArray::number(ended));
    EXPECT_TRUE(tryLockNow(*first));
    first->unlock();

    // Neither content names another live holder. The own id with no stage holding the lock can
    // only be left from an earlier process that had the same number.
    for (const QByteArray &stale : {QByteArray("not a number"), QByteArray::number(QCoreApplication::applicationPid())}) {
        writeFile(first->lockFile(), stale);
        EXPECT_TRUE(tryLockNow(*first)) << stale.constData();
        first->unlock();
    }
}

TEST_F(UpdateStageTest, LockHeldByAnotherProcessThroughTheFileLockIsRefused)
{
    // A second process holding the system file lock on ".lock": even a stale process
    // id inside does not let this one in, since taking over is not check-then-write.
    QDir().mkpath(stageDir_);
    const QString lockPath = QDir(stageDir_).filePath(QStringLiteral(".lock"));
    writeFile(lockPath, "stale");
    // The holder is one process: its shell takes the lock on its own descriptor and
    // becomes the sleeper, so once it is killed and reaped nothing holds the lock (a
    // forking holder could leave a child sharing the locked descriptor for a moment).
    QProcess holder;
    // "_" fills $0, so the path becomes $1. Opening with >> keeps the "stale" content, and
    // "locked" is printed only once the lock is held.
    holder.start(QStringLiteral("bash"), {QStringLiteral("-c"),
                                          QStringLiteral("exec 9>>\"$1\" && flock -x 9 && echo locked && exec sleep 30"),
                                          QStringLiteral("_"), lockPath});
    ASSERT_TRUE(holder.waitForStarted());
    QByteArray said;
    // Output may come in pieces, so it is gathered until the word is complete. A holder that ends
    // early stops the wait at once instead of running into the timeout.
    ASSERT_TRUE(spinUntil([&] {
        holder.waitForReadyRead(50);
        said += holder.readAllStandardOutput();
        return said.contains("locked") || holder.state() == QProcess::NotRunning;
    }));
    // If the holder had ended, its lock would be gone and the refusal below would test nothing.
    ASSERT_EQ(holder.state(), QProcess::Running);
    auto stage = makeStage();
    EXPECT_FALSE(tryLockNow(*stage));
    holder.kill();
    holder.waitForFinished();
    // The kernel drops the lock with the holder's last descriptor, and the stale text alone does
    // not stop the stage from taking over.
    EXPECT_TRUE(tryLockNow(*stage));
    stage->unlock();
}
