/*
 * Exercises FileTransferSession end to end with real files on both sides. A typical test prepares
 * files, opens a session, toggles names in one pane, sends them to the other and drains the queue
 * before it looks at statuses and file contents. Operations are asynchronous: settle waits for a
 * pane and drain for the queue, and leaving one out changes what is tested. To act in the middle
 * of a transfer, tests hook the changed signal and call the session from inside it.
 */
#include "workbench/file_transfer/file_transfer_test_support.h"

#include <QSysInfo>
#include "support/sshd_rig_connector.h"

// The file transfer session against a private sshd: both panes, the queue's statuses,
// pause and start, cancel and failure without damage on either side, the progress
// throttle and the connection rule.
namespace {

using file_transfer_test::contentOf;
using file_transfer_test::FileTransferSuite;
using file_transfer_test::pattern;
using file_transfer_test::writeFile;
using ssh_test::await;
using terminal_test::ForeignConnection;
using terminal_test::ForeignConnector;
using S = TransferStatus::Value;

// Adds nothing of its own; members such as login_, sshd_, local_ and remoteRoot_ come from the
// shared suite.
class FileTransferSessionTest : public FileTransferSuite {};

TEST_F(FileTransferSessionTest, RemotePaneStartsAtHomeAndNavigatesWithHistory)
{
    makeRemoteFolder(QStringLiteral("Beta"));
    makeRemoteFolder(QStringLiteral("alpha"));
    putRemote(QStringLiteral("b.txt"), "b");
    putRemote(QStringLiteral("A.txt"), "a");
    // A name a peer could use to reach outside the folder on this computer.
    putRemote(QStringLiteral("evil\\..\\name"), "x");

    FileTransferSession session(login_->login());
    session.start();
    ASSERT_TRUE(waitForSshdLogin([&] { return !session.isConnecting(); }));
    ASSERT_EQ(session.remoteStage(), RemoteStage::Ready) << session.remoteError().toStdString();
    // The expected path is canonical, so the comparison also holds when the home folder is reached
    // through a symbolic link.
    EXPECT_EQ(session.remoteFolder(), QFileInfo(sshd_->home()).canonicalFilePath());
    EXPECT_EQ(session.remoteHostName(), QSysInfo::machineHostName()) << "the device's own `hostname`";
    EXPECT_TRUE(session.ownsConnection());

    session.enterRemote(folderName_);
    settle(session);
    EXPECT_EQ(namesOf(session.remoteEntries()),
              (QStringList{"alpha", "Beta", "A.txt", "b.txt"}))
        << "folders first, names ignoring case; unsafe names are not shown";

    session.enterRemote(QStringLiteral("Beta"));
    settle(session);
    EXPECT_EQ(session.remoteFolder(), remote(QStringLiteral("Beta")));
    // The folder is checked against the current listing, so an unknown name leaves the pane where
    // it is.
    session.enterRemote(QStringLiteral("missing"));
    settle(session);
    EXPECT_EQ(session.remoteFolder(), remote(QStringLiteral("Beta"))) << "only listed folders are entered";

    session.remoteUp();
    settle(session);
    EXPECT_EQ(session.remoteFolder(), remoteRoot_);
    session.remoteBack();
    settle(session);
    EXPECT_EQ(session.remoteFolder(), remote(QStringLiteral("Beta"))) << "back returns to the folder left by up";

    // A second operation while one runs is dropped, not queued.
    session.refreshRemote();
    session.remoteMkdir(QStringLiteral("dropped"));
    settle(session);
    EXPECT_FALSE(QFileInfo::exists(remote(QStringLiteral("Beta/dropped"))));

    session.remoteMkdir(QStringLiteral("made"));
    settle(session);
    EXPECT_TRUE(QFileInfo(remote(QStringLiteral("Beta/made"))).isDir());
    EXPECT_EQ(namesOf(session.remoteEntries()), QStringList{"made"});
    // The second attempt fails because the folder now exists. Just the start of the message is
    // compared, since the rest can depend on the server.
    session.remoteMkdir(QStringLiteral("made"));
    settle(session);
    EXPECT_TRUE(session.remoteOperationError().startsWith(QStringLiteral("新建远端文件夹失败：")))
        << session.remoteOperationError().toStdString();
    EXPECT_EQ(namesOf(session.remoteEntries()), QStringList{"made"}) << "a failure keeps the entries";
}

TEST_F(FileTransferSessionTest, RemoteUpStopsAtTheRootAndRetryReturnsHomeKeepingHistory)
{
    FileTransferSession session(login_->login());
    open(session);
    // The bound of eight keeps a pane that fails to move up from looping forever; the assertion
    // below then reports where it stopped.
    for (int i = 0; i < 8 && session.remoteCanUp(); ++i) {
        session.remoteUp();
        settle(session);
    }
    ASSERT_EQ(session.remoteFolder(), QStringLiteral("/"));
    const int depth = int(session.remoteHistory().size());
    session.remoteUp();
    settle(session);
    EXPECT_EQ(session.remoteHistory().size(), depth) << "up at / does nothing";

    // Retrying connects again and shows the home folder, but adds no history step: the size stays
    // at depth although the folder changed from "/".
    session.retryRemote();
    ASSERT_TRUE(waitForSshdLogin([&] { return !session.isConnecting(); }));
    ASSERT_EQ(session.remoteStage(), RemoteStage::Ready);
    EXPECT_EQ(session.remoteFolder(), QFileInfo(sshd_->home()).canonicalFilePath());
    EXPECT_EQ(session.remoteHistory().size(), depth);
}

TEST_F(FileTransferSessionTest, LocalPaneListsNavigatesAndReportsFailures)
{
    QDir(local_.path()).mkdir(QStringLiteral("Docs"));
    writeFile(local(QStringLiteral("z.bin")), "zz");
    writeFile(local(QStringLiteral(".hidden")), "h");
    // The link points at "gone", which is not created, so it has no target to describe.
    QFile::link(local(QStringLiteral("gone")), local(QStringLiteral("dangling")));

    FileTransferSession session(login_->login());
    open(session);
    EXPECT_EQ(namesOf(session.localEntries()), (QStringList{"Docs", ".hidden", "z.bin"}))
        << "hidden items are listed; a dangling link is left out";
    // Folders come first, so the last entry is z.bin, whose content "zz" is two bytes long.
    EXPECT_EQ(session.localEntries().last().size, 2);

    session.enterLocal(QStringLiteral("Docs"));
    settle(session);
    EXPECT_EQ(session.localCwd(), local(QStringLiteral("Docs")));
    session.localUp();
    settle(session);
    EXPECT_EQ(session.localCwd(), local_.path());
    session.localBack();
    settle(session);
    EXPECT_EQ(session.localCwd(), local(QStringLiteral("Docs")));

    session.localMkdir(QStringLiteral("new"));
    settle(session);
    EXPECT_EQ(namesOf(session.localEntries()), QStringList{"new"});
    // The error is there as soon as the call returns, which is why no settle comes before the
    // check.
    session.localMkdir(QStringLiteral("new"));
    EXPECT_EQ(session.localError(), QStringLiteral("新建文件夹失败，请检查目录权限后重试。"));

    session.setLocalFolder(local(QStringLiteral("no-such-folder")));
    settle(session);
    EXPECT_EQ(session.localError(), QStringLiteral("无法读取目录，请检查文件权限后重试。"));
    EXPECT_EQ(namesOf(session.localEntries()), QStringList{"new"}) << "entries stay when a listing fails";
}

TEST_F(FileTransferSessionTest, UploadsAndDownloadsReplaceTargetsAndRefreshTheOtherPane)
{
    // Both lengths are odd, so neither is a whole number of power-of-two blocks and the last block
    // is a partial one. The different second arguments keep the two patterns apart, so that a
    // mix-up of files would be noticed.
    const QByteArray up = pattern(3 * 1024 * 1024 + 17, 1);
    const QByteArray down = pattern(2 * 1024 * 1024 + 5, 2);
    writeFile(local(QStringLiteral("up.bin")), up);
    putRemote(QStringLiteral("up.bin"), "old remote content");
    // The executable bit is set on the old remote file to find out whether replacing its content
    // preserves it.
    QFile(remote(QStringLiteral("up.bin"))).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    putRemote(QStringLiteral("down.bin"), down);
    putRemote(QStringLiteral("empty.bin"), QByteArray());
    writeFile(local(QStringLiteral("down.bin")), "old local content");

    FileTransferSession session(login_->login());
    open(session);
    session.toggleLocal(QStringLiteral("up.bin"));
    session.sendToRemote();
    EXPECT_TRUE(session.localSelection().isEmpty());
    drain(session);
    // Names not (or no longer) listed, and folders, are skipped.
    session.toggleRemote(QStringLiteral("ghost"));
    session.toggleRemote(QStringLiteral("down.bin"));
    session.toggleRemote(QStringLiteral("empty.bin"));
    session.sendToLocal();
    drain(session);

    const auto tasks = session.tasks();
    ASSERT_EQ(tasks.size(), 3);
    EXPECT_EQ(statusesOf(session), (QList<S>{S::Done, S::Done, S::Done}));
    EXPECT_EQ(tasks[0].localPath, local(QStringLiteral("up.bin")));
    EXPECT_EQ(tasks[0].remotePath, remote(QStringLiteral("up.bin")));
    EXPECT_EQ(tasks[1].size, down.size());
    EXPECT_DOUBLE_EQ(tasks[2].progress(), 1.0) << "an empty file is complete once done";
    EXPECT_EQ(session.doneCount(), 3);

    EXPECT_EQ(contentOf(remote(QStringLiteral("up.bin"))), up);
    EXPECT_TRUE(QFile(remote(QStringLiteral("up.bin"))).permissions() & QFile::ExeOwner)
        << "the replaced file keeps its mode";
    EXPECT_EQ(contentOf(local(QStringLiteral("down.bin"))), down);
    EXPECT_TRUE(QFileInfo(local(QStringLiteral("empty.bin"))).isFile());
    // Neither folder may keep partial files once the transfers have ended.
    EXPECT_TRUE(leftovers(local_.path()).isEmpty());
    EXPECT_TRUE(leftovers(remoteRoot_).isEmpty());
    EXPECT_TRUE(namesOf(session.localEntries()).contains(QStringLiteral("empty.bin"))) << "local pane listed again";
}

TEST_F(FileTransferSessionTest, CancelStopsRunningTransfersWithoutDamagingEitherSide)
{
    // Large enough that a cancel sent at the first reported bytes arrives well before the end.
    // Both targets already exist with other content, which must survive.
    const QByteArray big = pattern(48 * 1024 * 1024, 3);
    putRemote(QStringLiteral("big.bin"), big);
    writeFile(local(QStringLiteral("big.bin")), "keep me");
    writeFile(local(QStringLiteral("big-up.bin")), big);
    putRemote(QStringLiteral("big-up.bin"), "keep me too");

    FileTransferSession session(login_->login());
    open(session);
    // Each reading of the clock jumps ahead by 1000, so progress is announced early on without
    // depending on real time.
    session.setProgressClock([tick = qint64(0)]() mutable { return tick += 1000; });
    // Cancel a running task as soon as its first bytes are reported.
    QObject::connect(&session, &FileTransferSession::changed, &session, [&] {
        for (const TransferTask &task : session.tasks())
            if (task.status == S::Running && task.transferred > 0 && !task.cancelRequested)
                session.cancelTask(task.id);
    });
    session.toggleRemote(QStringLiteral("big.bin"));
    session.sendToLocal();
    drain(session);
    session.toggleLocal(QStringLiteral("big-up.bin"));
    session.sendToRemote();
    drain(session);

    EXPECT_EQ(statusesOf(session), (QList<S>{S::Canceled, S::Canceled}));
    EXPECT_EQ(contentOf(local(QStringLiteral("big.bin"))), QByteArray("keep me"));
    EXPECT_EQ(contentOf(remote(QStringLiteral("big-up.bin"))), QByteArray("keep me too"));
    EXPECT_TRUE(leftovers(local_.path()).isEmpty()) << leftovers(local_.path()).join(u' ').toStdString();
    // Remote clean-up may still be under way when the queue is idle, so this check waits, whereas
    // the local one is made at once.
    EXPECT_TRUE(spinUntil([&] { return leftovers(remoteRoot_).isEmpty(); }))
        << leftovers(remoteRoot_).join(u' ').toStdString();
}

TEST_F(FileTransferSessionTest, FailedTasksKeepTargetsAndStartAllRetriesThem)
{
    putRemote(QStringLiteral("grows.bin"), pattern(1000));
    writeFile(local(QStringLiteral("grows.bin")), "previous download");
    writeFile(local(QStringLiteral("vanishes.bin")), "v");

    FileTransferSession session(login_->login());
    open(session);
    // Listed at 1000 bytes; more than 1 MiB larger by the time it is fetched.
    putRemote(QStringLiteral("grows.bin"), pattern(1000 + 1024 * 1024 + 1));
    // Renamed after the listing, so the name can still be selected and queued, and the failure
    // comes when the transfer tries to read it.
    QFile::rename(local(QStringLiteral("vanishes.bin")), local(QStringLiteral("moved.bin")));
    session.toggleRemote(QStringLiteral("grows.bin"));
    session.sendToLocal();
    drain(session);
    session.toggleLocal(QStringLiteral("vanishes.bin"));
    session.sendToRemote();
    drain(session);
    EXPECT_EQ(statusesOf(session), (QList<S>{S::Failed, S::Failed}));
    EXPECT_EQ(contentOf(local(QStringLiteral("grows.bin"))), QByteArray("previous download"));
    EXPECT_TRUE(leftovers(local_.path()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(remote(QStringLiteral("vanishes.bin"))));

    // Put back, the upload succeeds when retried; the download still exceeds its cap.
    QFile::rename(local(QStringLiteral("moved.bin")), local(QStringLiteral("vanishes.bin")));
    // startAll takes up failed tasks in place, so the order stays download first, upload second.
    session.startAll();
    drain(session);
    EXPECT_EQ(statusesOf(session), (QList<S>{S::Failed, S::Done}));
    EXPECT_EQ(contentOf(remote(QStringLiteral("vanishes.bin"))), QByteArray("v"));
}

TEST_F(FileTransferSessionTest, QueueControlsFollowTheStatusTable)
{
    putRemote(QStringLiteral("first.bin"), pattern(24 * 1024 * 1024, 4));
    for (const char *name : {"second.bin", "third.bin", "fourth.bin"})
        putRemote(QString::fromLatin1(name), pattern(1000));

    FileTransferSession session(login_->login());
    open(session);
    // Pause as soon as the first task runs: it finishes, the rest wait.
    bool paused = false;
    QObject::connect(&session, &FileTransferSession::changed, &session, [&] {
        if (!paused && !session.tasks().isEmpty() && session.tasks().first().status == S::Running) {
            paused = true;
            session.pauseAll();
        }
    });
    for (const char *name : {"first.bin", "second.bin", "third.bin", "fourth.bin"})
        session.toggleRemote(QString::fromLatin1(name));
    session.sendToLocal();
    drain(session);
    ASSERT_TRUE(paused);
    EXPECT_EQ(statusesOf(session), (QList<S>{S::Done, S::Paused, S::Paused, S::Paused}));
    // A snapshot is taken because removals shift positions in the session's list; ids stay valid.
    // After the three calls, second.bin is canceled and third.bin is the one still paused.
    auto tasks = session.tasks();

    session.removeTask(tasks[0].id); // done: removable
    session.cancelTask(tasks[1].id); // paused: canceled at once
    session.removeTask(tasks[3].id);
    EXPECT_EQ(statusesOf(session), (QList<S>{S::Canceled, S::Paused}));
    session.startAll();
    drain(session);
    EXPECT_EQ(statusesOf(session), (QList<S>{S::Canceled, S::Done})) << "canceled tasks stay canceled";
    EXPECT_TRUE(QFileInfo::exists(local(QStringLiteral("third.bin"))));
    EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("second.bin"))));

    // Done and canceled tasks both count as finished, so the list ends up empty.
    session.clearFinished();
    EXPECT_TRUE(session.tasks().isEmpty());
}

TEST_F(FileTransferSessionTest, RunningTaskCannotBeRemovedAndCancelAllReachesEveryTask)
{
    putRemote(QStringLiteral("slow.bin"), pattern(24 * 1024 * 1024, 5));
    putRemote(QStringLiteral("next.bin"), pattern(10));
    FileTransferSession session(login_->login());
    open(session);
    bool acted = false;
    QObject::connect(&session, &FileTransferSession::changed, &session, [&] {
        const auto tasks = session.tasks();
        // Waits until both tasks are queued and the first one runs, so that cancelAll has a
        // running and a waiting task to reach.
        if (!acted && tasks.size() == 2 && tasks[0].status == S::Running) {
            // Set before the calls below, so that signals they emit do not enter this branch
            // again.
            acted = true;
            // Has no effect on a running task: both tasks are still in the list at the end.
            session.removeTask(tasks[0].id);
            session.cancelAll();
        }
    });
    session.toggleRemote(QStringLiteral("slow.bin"));
    session.toggleRemote(QStringLiteral("next.bin"));
    session.sendToLocal();
    drain(session);
    ASSERT_TRUE(acted);
    EXPECT_EQ(statusesOf(session), (QList<S>{S::Canceled, S::Canceled}));
    EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("slow.bin"))));
}

TEST_F(FileTransferSessionTest, ProgressIsAnnouncedAtMostOncePerInterval)
{
    putRemote(QStringLiteral("p.bin"), pattern(16 * 1024 * 1024, 6));
    writeFile(local(QStringLiteral("p-up.bin")), pattern(16 * 1024 * 1024, 7));
    FileTransferSession session(login_->login());
    open(session);
    // Every reading of the clock moves it on by 40 ms.
    qint64 now = 0;
    session.setProgressClock([&now] { return now += 40; });
    QList<qint64> progressAt;
    QList<S> seen;
    qint64 lastTransferred = -1;
    QObject::connect(&session, &FileTransferSession::changed, &session, [&] {
        const auto tasks = session.tasks();
        if (tasks.isEmpty())
            return;
        const TransferTask &task = tasks.last();
        // Status changes are kept out of progressAt, because they are announced at once, whatever
        // the interval. Signals with an unchanged byte count are ignored as well, which leaves
        // genuine progress reports of a running task.
        if (seen.isEmpty() || seen.last() != task.status)
            seen.append(task.status);
        else if (task.status == S::Running && task.transferred != lastTransferred)
            progressAt.append(now);
        lastTransferred = task.transferred;
    });
    session.toggleRemote(QStringLiteral("p.bin"));
    session.sendToLocal();
    drain(session);
    session.toggleLocal(QStringLiteral("p-up.bin"));
    session.sendToRemote();
    drain(session);

    // Without enough samples the loop below would compare nothing and pass regardless. The list
    // covers the download and then the upload, so the gap between the two transfers is checked as
    // well.
    ASSERT_GE(progressAt.size(), 4) << "progress of a running transfer is announced";
    for (qsizetype i = 1; i < progressAt.size(); ++i)
        EXPECT_GE(progressAt[i] - progressAt[i - 1], FileTransferSession::kProgressIntervalMs) << "at " << i;
    EXPECT_EQ(statusesOf(session), (QList<S>{S::Done, S::Done}));
}

TEST_F(FileTransferSessionTest, ConnectionRuleSharedOwnForeignAndUnreachable)
{
    // A shared connection of the application's class is used and never closed.
    auto shared = terminal_test::connectTo(*login_->connector(), *sshd_);
    ASSERT_TRUE(shared);
    {
        FileTransferSession session(login_->login(shared));
        open(session);
        EXPECT_FALSE(session.ownsConnection());
        // Disposed explicitly and then destroyed, so the command below shows that neither step
        // closes a connection the session does not own.
        session.dispose();
    }
    auto check = await(shared->runCommand(QStringLiteral("echo alive")));
    EXPECT_EQ(check.stdoutText.trimmed(), QStringLiteral("alive")) << "the shared connection stays open";

    bool closed = false;
    // Both the connection offered and the connector are of a foreign class and share one flag, so
    // the session has no usable way to connect, and closing shows up in closed.
    WorkbenchDeviceLogin foreign = login_->login(std::make_shared<ForeignConnection>(&closed));
    foreign.connector = std::make_shared<ForeignConnector>(&closed);
    FileTransferSession wrongClass(foreign);
    wrongClass.start();
    ASSERT_TRUE(spinUntil([&] { return !wrongClass.isConnecting(); }));
    EXPECT_EQ(wrongClass.remoteStage(), RemoteStage::Failed);
    EXPECT_EQ(wrongClass.remoteError(), QStringLiteral("当前 SSH 组件不支持文件传输。"));
    EXPECT_TRUE(closed) << "a connection of another class is closed at once";

    WorkbenchDeviceLogin unreachable = login_->login();
    // The port is meant to have no listener, so connecting fails and the session ends up in Failed
    // with an error text.
    unreachable.port = SshdFixture::freeLoopbackPort();
    FileTransferSession offline(unreachable);
    offline.setLocalFolder(local_.path());
    offline.start();
    ASSERT_TRUE(spinUntil([&] { return !offline.isConnecting() && !offline.localLoading(); }, 30000));
    EXPECT_EQ(offline.remoteStage(), RemoteStage::Failed);
    EXPECT_FALSE(offline.remoteError().isEmpty());
    writeFile(local(QStringLiteral("f.txt")), "f");
    // The local pane keeps working without a remote side, so the file can be listed and selected;
    // it is the sending that has to be refused.
    offline.refreshLocal();
    settle(offline);
    offline.toggleLocal(QStringLiteral("f.txt"));
    offline.sendToRemote();
    EXPECT_TRUE(offline.tasks().isEmpty()) << "nothing is queued without a channel";
    EXPECT_EQ(offline.localSelection(), QStringList{"f.txt"}) << "the selection stays";
}

TEST_F(FileTransferSessionTest, DisposeDuringATransferCancelsQuietly)
{
    putRemote(QStringLiteral("d.bin"), pattern(48 * 1024 * 1024, 8));
    writeFile(local(QStringLiteral("d.bin")), "original");
    auto session = std::make_unique<FileTransferSession>(login_->login());
    open(*session);
    int afterDispose = 0;
    bool disposed = false;
    QObject::connect(session.get(), &FileTransferSession::changed, session.get(), [&] {
        if (disposed)
            ++afterDispose;
        const auto tasks = session->tasks();
        if (!disposed && !tasks.isEmpty() && tasks[0].status == S::Running) {
            // Set before dispose, so that signals emitted from within dispose itself would be
            // counted too.
            disposed = true;
            session->dispose();
        }
    });
    session->toggleRemote(QStringLiteral("d.bin"));
    session->sendToLocal();
    // Dispose just asks the transfer to stop; the session object must stay alive until the pump
    // has ended.
    ASSERT_TRUE(spinUntil([&] { return !session->isPumping(); }, 60000));
    EXPECT_EQ(afterDispose, 0) << "nothing is announced after dispose";
    EXPECT_EQ(statusesOf(*session), QList<S>{S::Canceled});
    EXPECT_EQ(contentOf(local(QStringLiteral("d.bin"))), QByteArray("original"));
    EXPECT_TRUE(leftovers(local_.path()).isEmpty());
}

TEST_F(FileTransferSessionTest, FiveThousandEntriesAreListedOnBothSides)
{
    makeRemoteFolder(QStringLiteral("many"));
    QDir(local_.path()).mkdir(QStringLiteral("many"));
    for (int i = 0; i < 5000; ++i) {
        // Numbers are padded to four digits, so 7 becomes "f0007.txt" and name order equals
        // numeric order, with "f0000.txt" first.
        const QString name = QStringLiteral("/many/f%1.txt").arg(i, 4, 10, QLatin1Char('0'));
        writeFile(remoteRoot_ + name, "x");
        writeFile(local_.path() + name, "x");
    }
    FileTransferSession session(login_->login());
    open(session);
    // Both panes are sent off before the one wait: each has its own operation, so neither request
    // causes the other to be dropped.
    session.enterRemote(QStringLiteral("many"));
    session.enterLocal(QStringLiteral("many"));
    settle(session);
    EXPECT_EQ(session.remoteEntries().size(), 5000);
    EXPECT_EQ(session.localEntries().size(), 5000);
    EXPECT_EQ(session.remoteEntriesModel()->rowCount(), 5000);
    EXPECT_EQ(session.localEntries().first().name, QStringLiteral("f0000.txt"));
}

} // namespace
