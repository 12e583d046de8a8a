/*
 * Starts commands and uploads on a real sshd, cuts or drops the link in different ways, and then
 * looks at the device itself. Since the server runs on the same machine, leftovers are read
 * straight from /proc and the user's folders, not through the connection under test. Each sleep
 * carries its own number, which works as a mark to find it by. The first test freezes its own
 * server and thaws it before it looks for survivors. The others cover a released process, a closed
 * connection or channel, ordinary command results, and the putting back of originals that an
 * interrupted replacement had moved aside.
 */
#include "ssh_test_support.h"

#include "fixtures/sshd/sshd_test_suite.h"

#include "device_tools/ssh/sftp_upload_leftovers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <qcoro/qcorotimer.h>

#include <iostream>

#include <pwd.h>
#include <sys/stat.h>

// What a device keeps after the application's link to it is lost or let go: the
// commands it started end, the agent's detached tasks stay, and the hidden partial
// files of its uploads are gone once it connects again.
using namespace ssh_test;

namespace {

// Processes of the user that run `sleep <mark>`, one count per mark.
int sleepsRunning(const QString &user, const QStringList &marks)
{
    const passwd *account = ::getpwnam(user.toUtf8().constData());
    // An unknown account gives -1, which equals no expected count, so a wait for zero cannot pass
    // by mistake.
    if (!account)
        return -1;
    int count = 0;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        entry.toInt(&numeric);
        struct stat info {};
        // A process may end between the folder listing and this call; stat then fails and the
        // entry is skipped, as are names in /proc that are not process numbers.
        if (!numeric || ::stat(QStringLiteral("/proc/%1").arg(entry).toUtf8().constData(), &info) != 0 ||
            info.st_uid != account->pw_uid)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        // The words in cmdline are separated by NUL bytes, so "sleep 6001" splits into "sleep",
        // "6001" and an empty last part. A shell whose command text merely contains "sleep 6001"
        // has another first word and is not counted.
        const QList<QByteArray> words = cmdline.readAll().split('\0');
        if (words.size() >= 2 && words.at(0) == "sleep" && marks.contains(QString::fromUtf8(words.at(1))))
            ++count;
    }
    return count;
}

// The uploads' own hidden files in the folders: partial new content (".NAME.upload-<hex>")
// and originals moved aside (".NAME.replaced-<hex>").
QStringList partialFiles(const QStringList &folders)
{
    // For example ".big.bin.upload-1a" matches, while "big.bin" does not, as it lacks the leading
    // dot and the suffix.
    static const QRegularExpression naming(QStringLiteral("^\\..+\\.(upload|replaced)-[0-9a-f]+$"));
    QStringList found;
    for (const QString &folder : folders) {
        // The names start with a dot, so without the Hidden flag the listing would leave them out
        // and each check for emptiness would pass.
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
            if (naming.match(name).hasMatch())
                found << folder + u'/' + name;
        }
    }
    return found;
}

// Never returns an empty optional, so an upload fed from it cannot finish by itself and is still
// under way when the link freezes.
SshChunkSource neverEndingUpload()
{
    return []() -> QCoro::Task<std::optional<QByteArray>> { co_return QByteArray(256 * 1024, 'u'); };
}

// A source that gives one chunk and then waits until it is told to fail.
struct HeldSource {
    // Both flags are shared with the running upload: the source sets started after its first
    // chunk, and the test sets fail to end the wait.
    bool started = false;
    bool fail = false;
    SshChunkSource source()
    {
        // The coroutine reaches the flags through this pointer, so the struct must stay in place
        // until the upload has ended.
        return [this]() -> QCoro::Task<std::optional<QByteArray>> {
            if (!started) {
                started = true;
                co_return QByteArray(64 * 1024, 'h');
            }
            // Looks at the flag every 20 ms and yields in between, so the event loop keeps running
            // while the upload is held.
            while (!fail)
                co_await QCoro::sleepFor(std::chrono::milliseconds(20));
            throw std::runtime_error("stopped");
        };
    }
};

// One mark for each sleep the first test starts: 6001 alone, 6002 and 6003 from one compound
// command, 6004 to 6006 from the three started processes. The detached task's mark is kept apart
// because it is expected to survive.
const QStringList kCommandMarks{QStringLiteral("6001"), QStringLiteral("6002"), QStringLiteral("6003"),
                                QStringLiteral("6004"), QStringLiteral("6005"), QStringLiteral("6006")};
const QString kDetachedMark = QStringLiteral("6009");

} // namespace

TEST(SshLostLinkCleanupTest, FrozenLinkLeavesNoCommandRunningAndTheNextConnectionNoPartialFile)
{
    SshdFixture sshd;
    ASSERT_TRUE(sshd.start()) << sshd.error().toStdString();
    const QString drop = sshd.home() + QStringLiteral("/drop");
    // The device's own liveness: operations give up after 15 s of silence.
    IsolatedConnector connector;
    auto connection = await(connector->connect(profileFor(sshd)));
    await(connection->runCommand(QStringLiteral("mkdir -p ~/drop")));

    // Every way the application starts a command, each under way when the link freezes.
    Outcome<SshCommandResult> plain;
    Outcome<SshCommandResult> compound;
    record<SshCommandResult>(connection->runCommand(QStringLiteral("sleep 6001")), &plain);
    // Two sleeps under one shell, one in the background, so ending only the shell would leave a
    // child behind and show up in the count.
    record<SshCommandResult>(connection->runCommand(QStringLiteral("sleep 6002 & sleep 6003; wait")), &compound);
    auto process = await(connection->startCommand(QStringLiteral("sleep 6004")));
    auto fed = await(connection->startCommand(QStringLiteral("bash -se")));
    // The shell reads its script from its input. Closing the input afterwards does not end it yet,
    // since it is still waiting for the sleep it has started.
    fed->write("sleep 6005\n");
    await(fed->closeInput());
    auto terminal = await(connection->startCommand(QStringLiteral("sleep 6006"), true));
    Outcome<SshProcessExit> processExit;
    Outcome<SshProcessExit> fedExit;
    Outcome<SshProcessExit> terminalExit;
    record<SshProcessExit>(process->exit(), &processExit);
    record<SshProcessExit>(fed->exit(), &fedExit);
    record<SshProcessExit>(terminal->exit(), &terminalExit);
    // The agent's background tasks leave the session on purpose and outlive it.
    await(connection->runCommand(QStringLiteral("nohup setsid sleep 6009 </dev/null >/dev/null 2>&1 &")));

    auto sftp = await(connection->openSftp());
    Outcome<void> homeUpload;
    Outcome<void> dropUpload;
    qint64 homeSent = 0;
    qint64 dropSent = 0;
    record<void>(sftp->uploadStream(sshd.home() + QStringLiteral("/big.bin"), 0, neverEndingUpload(),
                                    [&](qint64 done, qint64) { homeSent = done; }),
                 &homeUpload);
    record<void>(sftp->uploadStream(drop + QStringLiteral("/other.bin"), 0, neverEndingUpload(),
                                    [&](qint64 done, qint64) { dropSent = done; }),
                 &dropUpload);
    // The freeze must hit work that is really under way, so this waits for six marked sleeps, the
    // detached one, and progress on both uploads.
    ASSERT_TRUE(pollUntil([&] {
        return homeSent > 0 && dropSent > 0 && sleepsRunning(sshd.user(), kCommandMarks) == 6 &&
               sleepsRunning(sshd.user(), {kDetachedMark}) == 1;
    }, 30000)) << sleepsRunning(sshd.user(), kCommandMarks) << " commands running";
    const QStringList folders{sshd.home(), drop};
    const int commandsBefore = sleepsRunning(sshd.user(), kCommandMarks);
    const int partialsBefore = int(partialFiles(folders).size());
    // One hidden file for each upload, in two different folders, so the later cleanup has to reach
    // both.
    EXPECT_EQ(partialsBefore, 2);

    sshd.freeze();
    ASSERT_TRUE(spinUntil([&] {
        return plain.done && compound.done && processExit.done && fedExit.done && terminalExit.done &&
               homeUpload.done && dropUpload.done;
    }, 60000)) << "operations still pending on a frozen device";
    EXPECT_TRUE(homeUpload.error);
    EXPECT_TRUE(dropUpload.error);
    // The frozen server cannot act on a lost connection, so it has to run again before the device
    // is searched for survivors.
    sshd.thaw();

    // Once the device hears the connection is gone, what it ran for it ends.
    EXPECT_TRUE(pollUntil([&] { return sleepsRunning(sshd.user(), kCommandMarks) == 0; }, 15000))
        << sleepsRunning(sshd.user(), kCommandMarks) << " of the application's commands still run";
    const int commandsAfter = sleepsRunning(sshd.user(), kCommandMarks);
    EXPECT_EQ(sleepsRunning(sshd.user(), {kDetachedMark}), 1) << "the detached task ended with the link";
    // A lost connection can remove nothing; the partial files wait for the next one.
    const int partialsAfterLink = int(partialFiles(folders).size());

    // The test removes no file itself; connecting again with the same user, host and port is what
    // has to clear both folders.
    auto again = await(connector->connect(profileFor(sshd)));
    EXPECT_TRUE(pollUntil([&] { return partialFiles(folders).isEmpty(); }, 15000)) << partialFiles(folders).join(u' ').toStdString();
    // The record of leftovers must be gone too, not just the files, or a later login would still
    // have entries to work through.
    EXPECT_FALSE(SftpUploadLeftovers::shared().has(SftpUploadLeftovers::loginKey(sshd.user(), sshd.host(), sshd.port())));
    std::cout << "[ device   ] commands running: " << commandsBefore << " before the freeze, " << commandsAfter
              << " after it; partial files: " << partialsBefore << " before, " << partialsAfterLink
              << " after the link, " << partialFiles(folders).size() << " after a new connection" << std::endl;

    // The pattern has to match the whole command line, so the shell that carries this text in its
    // own arguments is not hit. The closing true gives status 0 even if nothing matched.
    await(again->runCommand(QStringLiteral("pkill -x -f 'sleep 6009'; true")));
    await(again->close());
    process.reset();
    fed.reset();
    terminal.reset();
    sftp.reset();
    connection.reset();
}

class SshLetGoCleanupTest : public SshdTestSuite {
};

TEST_F(SshLetGoCleanupTest, AProcessLetGoWhileRunningEndsAndItsCommandsWithTheConnection)
{
    IsolatedConnector connector;
    auto connection = await(connector->connect(profileFor(*sshd_)));
    // The marks in this suite start at 6101, so they never mix with the sleeps of the test above.
    auto process = await(connection->startCommand(QStringLiteral("sleep 6101")));
    ASSERT_TRUE(pollUntil([&] { return sleepsRunning(sshd_->user(), {QStringLiteral("6101")}) == 1; }));
    // The connection stays open here, so the end of the sleep can only come from letting go of the
    // session.
    process.reset();
    EXPECT_TRUE(pollUntil([&] { return sleepsRunning(sshd_->user(), {QStringLiteral("6101")}) == 0; }))
        << "a process let go of keeps running";

    // Closing the connection ends what still runs on it, children included; a command
    // that ended leaves what it started on purpose.
    Outcome<SshCommandResult> running;
    record<SshCommandResult>(connection->runCommand(QStringLiteral("sleep 6102 & sleep 6103; wait")), &running);
    // With its streams redirected and the sleep in the background, the shell returns at once. The
    // command has therefore finished before the connection closes, unlike the one above, which
    // still waits for its children.
    await(connection->runCommand(QStringLiteral("sleep 6104 </dev/null >/dev/null 2>&1 &")));
    ASSERT_TRUE(pollUntil([&] { return sleepsRunning(sshd_->user(), {"6102", "6103", "6104"}) == 3; }));
    await(connection->close());
    EXPECT_TRUE(pollUntil([&] { return sleepsRunning(sshd_->user(), {"6102", "6103"}) == 0; }))
        << "commands outlived their connection";
    // Checked after the other two are gone, when the close has already taken effect; an earlier
    // look could pass before anything was ended.
    EXPECT_EQ(sleepsRunning(sshd_->user(), {"6104"}), 1) << "a finished command's background child was ended";
    // The outcome is a local that the pending command still reports into, so the test waits for it
    // before going on. How it ended is not checked.
    spinUntil([&] { return running.done; });
    // The first connection is closed, so stopping the surviving sleep takes a new one.
    auto cleanup = await(connector->connect(profileFor(*sshd_)));
    await(cleanup->runCommand(QStringLiteral("pkill -x -f 'sleep 6104'; true")));
    await(cleanup->close());
}

TEST_F(SshLetGoCleanupTest, CommandsKeepTheirOutputStatusAndInput)
{
    IsolatedConnector connector;
    auto connection = await(connector->connect(profileFor(*sshd_)));
    const auto result = await(connection->runCommand(QStringLiteral("echo out; echo err >&2; exit 7")));
    EXPECT_EQ(result.stdoutText, QStringLiteral("out\n"));
    EXPECT_EQ(result.stderrText, QStringLiteral("err\n"));
    EXPECT_EQ(result.exitCode, 7);
    // The command is the login shell's own process, as sshd started it.
    const auto ids = await(connection->runCommand(QStringLiteral("echo $$; ps -o pgid= -p $$")));
    const QStringList lines = ids.stdoutText.split(u'\n', Qt::SkipEmptyParts);
    // The first line is the shell's process id, the second its process group. Both are trimmed
    // because ps may pad the number with spaces; "4321" and "   4321" count as equal.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0).trimmed(), lines.at(1).trimmed()) << "the command leads its process group";

    auto process = await(connection->startCommand(QStringLiteral("read line; echo \"got $line\"")));
    QByteArray output;
    // Connected before the input is written. The command prints only after it has read a line, so
    // no output can come before the handler is there.
    QObject::connect(process.get(), &SshProcessSession::stdoutData, [&](const QByteArray &chunk) { output += chunk; });
    process->write("hello\n");
    await(process->closeInput());
    const SshProcessExit exit = await(process->exit());
    EXPECT_EQ(exit.exitCode, 0);
    // The exit may be reported before the last output has been delivered, so the test waits for
    // the line's end before it compares.
    spinUntil([&] { return output.endsWith('\n'); });
    EXPECT_EQ(output, QByteArray("got hello\n"));
    await(connection->close());
}

TEST_F(SshLetGoCleanupTest, AnUploadWhoseChannelClosedRemovesItsPartialFileOverTheSameConnection)
{
    IsolatedConnector connector;
    auto connection = await(connector->connect(profileFor(*sshd_)));
    const QString folder = sshd_->home() + QStringLiteral("/held");
    await(connection->runCommand(QStringLiteral("mkdir -p ~/held")));
    auto sftp = await(connection->openSftp());
    HeldSource held;
    Outcome<void> upload;
    record<void>(sftp->uploadStream(folder + QStringLiteral("/file.bin"), 0, held.source()), &upload);
    // The held source gives one chunk and then waits, so exactly one hidden file exists and the
    // upload cannot complete in the meantime.
    ASSERT_TRUE(pollUntil([&] { return partialFiles({folder}).size() == 1; }));
    // The owner closes its SFTP channel while the upload waits for its next chunk.
    sftp->close();
    // Only now does the source throw, so the upload fails when its own channel is already closed.
    // The connection stays open until the end of the test, and no second login is made that could
    // do the removal.
    held.fail = true;
    ASSERT_TRUE(spinUntil([&] { return upload.done; }));
    EXPECT_TRUE(upload.error);
    EXPECT_TRUE(pollUntil([&] { return partialFiles({folder}).isEmpty(); }))
        << partialFiles({folder}).join(u' ').toStdString();
    // The target must not exist either: the one chunk that was sent may not be passed off as the
    // finished file.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/file.bin")));
    await(connection->close());
}

TEST_F(SshLetGoCleanupTest, AnOriginalLeftAsideIsPutBackWhenItsReplacementNeverArrived)
{
    // As a link lost between the two renames of a replacement leaves it: the original
    // aside, the complete new file still hidden, nothing at the target.
    const QString folder = sshd_->home() + QStringLiteral("/aside");
    QDir().mkpath(folder);
    // A failed assertion inside this lambda leaves only the lambda; the checks further down then
    // report the missing file.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(folder + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        sshd_->giveToUser(file.fileName());
    };
    write(QStringLiteral(".kept.txt.replaced-1a"), "original");
    write(QStringLiteral(".kept.txt.upload-2b"), "replacement");
    write(QStringLiteral(".gone.txt.replaced-3c"), "older original");
    write(QStringLiteral("gone.txt"), "newer file");
    // Renaming and deleting need write access to the folder itself, not just to the files, so the
    // folder is handed to the device's user as well.
    sshd_->giveToUser(folder);
    const QString login = SftpUploadLeftovers::loginKey(sshd_->user(), sshd_->host(), sshd_->port());
    // Each entry pairs a hidden file with the place it belongs, or with nothing for new content
    // that is simply to be removed. The kept.txt original goes back because its place is empty;
    // the gone.txt original is dropped because a newer file is already there.
    SftpUploadLeftovers::shared().add(login, {{folder + QStringLiteral("/.kept.txt.upload-2b"), {}},
                                              {folder + QStringLiteral("/.kept.txt.replaced-1a"), folder + QStringLiteral("/kept.txt")},
                                              {folder + QStringLiteral("/.gone.txt.replaced-3c"), folder + QStringLiteral("/gone.txt")}});

    IsolatedConnector connector;
    auto connection = await(connector->connect(profileFor(*sshd_)));
    // The entries were added before connecting, and no command is sent, so the login alone has to
    // set off the cleanup.
    ASSERT_TRUE(pollUntil([&] { return partialFiles({folder}).isEmpty(); })) << partialFiles({folder}).join(u' ').toStdString();
    const auto read = [&](const QString &name) {
        QFile file(folder + u'/' + name);
        // A missing file reads as a text of its own, so a failure shows whether the file is absent
        // or merely empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    };
    EXPECT_EQ(read(QStringLiteral("kept.txt")), QByteArray("original"));
    EXPECT_EQ(read(QStringLiteral("gone.txt")), QByteArray("newer file")) << "a file in place is never replaced by an old one";
    EXPECT_FALSE(SftpUploadLeftovers::shared().has(login));
    await(connection->close());
}
