#include "ssh_test_support.h"

#include "device_tools/ssh/ssh_exceptions.h"
#include "device_tools/ssh/ssh_liveness.h"
#include "device_tools/ssh/ssh_messages.h"

#include <QDir>
#include <qcoro/qcorotimer.h>
#include <QFile>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace ssh_test;

namespace {

// Short enough for a test, long enough that a busy machine never looks like a dead device.
const SshLiveness kTestLiveness{std::chrono::milliseconds(1000), std::chrono::milliseconds(2000), 3};
// Long enough that only close() or disposal can end anything while the test watches.
const SshLiveness kPatientLiveness{std::chrono::seconds(60), std::chrono::seconds(60), 3};
// Far below the patient bound, far above what a close that does not wait needs.
constexpr int kWellBeforeLivenessMs = 20000;

int openDescriptors() { return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot).size()); }
// Threads of SSH connections (each has a worker and a watcher, named so).
int sshThreads()
{
    int count = 0;
    const auto tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("ssh-"))
            ++count;
    }
    return count;
}

// An endless upload source of 256 KiB chunks.
SshChunkSource endlessSource()
{
    return []() -> QCoro::Task<std::optional<QByteArray>> { co_return QByteArray(256 * 1024, 'u'); };
}

// Pulls a download at a walking pace, so it is still under way whenever the test acts.
QCoro::Task<QByteArray> pullSlowly(SftpDownloadStream *stream, qint64 *downloaded)
{
    for (;;) {
        auto next = stream->next();
        const auto chunk = co_await next;
        if (!chunk)
            co_return QByteArray();
        *downloaded += chunk->size();
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    }
}

// The operations a user has under way on one connection when the device goes quiet.
struct PendingWork {
    std::unique_ptr<SftpConnection> sftp;
    std::unique_ptr<SshProcessSession> process;
    std::unique_ptr<SftpDownloadStream> stream;
    Outcome<void> upload;
    Outcome<QByteArray> download;
    Outcome<SshCommandResult> command;
    Outcome<SshProcessExit> processExit;
    qint64 uploaded = 0;
    qint64 downloaded = 0;

    void start(SshConnection &connection, const QString &home)
    {
        sftp = await(connection.openSftp());
        process = await(connection.startCommand(QStringLiteral("cat")));
        record<void>(sftp->uploadStream(home + QStringLiteral("/upload.bin"), 0, endlessSource(),
                                        [this](qint64 done, qint64) { uploaded = done; }),
                     &upload);
        stream = sftp->downloadStream(home + QStringLiteral("/big.bin"), 512LL * 1024 * 1024);
        record<QByteArray>(pullSlowly(stream.get(), &downloaded), &download);
        record<SshCommandResult>(connection.runCommand(QStringLiteral("sleep 120")), &command);
        record<SshProcessExit>(process->exit(), &processExit);
        // Both transfers are moving before the device goes quiet.
        spinUntil([this] { return uploaded > 0 && downloaded > 0; }, 30000);
    }
    bool done() const { return upload.done && download.done && command.done && processExit.done; }
};

QString messageOf(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const OrvexException &failure) {
        return failure.message();
    } catch (...) {
        return QStringLiteral("unexpected failure");
    }
    return QStringLiteral("no failure");
}

// Every operation of the work ended, each failure naming its operation and then why.
void expectEndedWith(const PendingWork &work, const QString &why)
{
    EXPECT_EQ(messageOf(work.upload.error), QStringLiteral("上传文件失败：") + why);
    EXPECT_EQ(messageOf(work.download.error), QStringLiteral("下载文件失败：") + why);
    EXPECT_EQ(messageOf(work.command.error), QStringLiteral("SSH 命令执行失败：") + why);
    ASSERT_TRUE(work.processExit.value.has_value());
    EXPECT_FALSE(work.processExit.value->exitCode.has_value());
}

class SshLivenessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sshd_.start()) << sshd_.error().toStdString();
        // Created by the device's user so the transfers have something to read.
        IsolatedConnector setup;
        auto connection = await(setup->connect(profileFor(sshd_)));
        await(connection->runCommand(QStringLiteral("head -c 268435456 /dev/zero > ~/big.bin")));
        await(connection->close());
        connection.reset();
        spinUntil([] { return false; }, 50);
        baselineDescriptors_ = openDescriptors();
        baselineThreads_ = sshThreads();
    }
    void TearDown() override { sshd_.thaw(); }

    // Everything a connection held is given back once its last owner has let go.
    void expectResourcesReturned()
    {
        EXPECT_TRUE(spinUntil([&] { return openDescriptors() <= baselineDescriptors_; }, 10000))
            << openDescriptors() << " descriptors open, " << baselineDescriptors_ << " before";
        EXPECT_TRUE(spinUntil([&] { return sshThreads() <= baselineThreads_; }, 10000))
            << sshThreads() << " SSH threads, " << baselineThreads_ << " before";
    }

    SshdFixture sshd_;
    int baselineDescriptors_ = 0;
    int baselineThreads_ = 0;
};

TEST_F(SshLivenessTest, FrozenDeviceEndsEveryOperationWithOneMessageAndStaysLost)
{
    IsolatedConnector connector(kTestLiveness);
    auto connection = await(connector->connect(profileFor(sshd_)));
    PendingWork work;
    work.start(*connection, sshd_.home());
    ASSERT_GT(work.uploaded, 0);
    ASSERT_GT(work.downloaded, 0);

    sshd_.freeze();
    ASSERT_TRUE(spinUntil([&] { return work.done(); }, 60000)) << "operations still pending on a frozen device";
    const QString lost = SshMessages::connectionUnresponsive(kTestLiveness.bound());
    expectEndedWith(work, lost);

    // Later requests say the same, also once the device answers again: a connection
    // declared lost is not brought back by a late answer.
    const auto laterFailures = [&] {
        EXPECT_EQ(failureOf(connection->runCommand(QStringLiteral("true")), 10000),
                  QStringLiteral("SSH 命令执行失败：") + lost);
        EXPECT_EQ(failureOf(work.sftp->listDirectory(QStringLiteral(".")), 10000),
                  QStringLiteral("无法读取远端目录：") + lost);
        EXPECT_EQ(failureOf(connection->openSftp(), 10000), QStringLiteral("无法建立 SFTP 通道：") + lost);
    };
    laterFailures();
    sshd_.thaw();
    laterFailures();
    await(connection->close(), 10000);

    work = PendingWork{};
    connection.reset();
    expectResourcesReturned();
}

TEST_F(SshLivenessTest, CloseAndDisposalDoNotWaitForAFrozenDevice)
{
    IsolatedConnector connector(kPatientLiveness);
    auto closed = await(connector->connect(profileFor(sshd_)));
    auto disposed = await(connector->connect(profileFor(sshd_)));
    PendingWork closedWork;
    PendingWork disposedWork;
    closedWork.start(*closed, sshd_.home());
    disposedWork.start(*disposed, sshd_.home());

    sshd_.freeze();
    // The close completes although a transfer is stuck inside the library on the worker.
    Outcome<void> closing;
    record<void>(closed->close(), &closing);
    disposed.reset();
    ASSERT_TRUE(spinUntil([&] { return closing.done && closedWork.done() && disposedWork.done(); },
                          kWellBeforeLivenessMs));
    EXPECT_FALSE(closing.error);
    const QString closedText = SshMessages::kConnectionClosed;
    expectEndedWith(closedWork, closedText);
    expectEndedWith(disposedWork, closedText);
    EXPECT_EQ(failureOf(closed->runCommand(QStringLiteral("true")), 10000),
              QStringLiteral("SSH 命令执行失败：") + closedText);

    sshd_.thaw();
    closedWork = PendingWork{};
    disposedWork = PendingWork{};
    closed.reset();
    expectResourcesReturned();
}

TEST_F(SshLivenessTest, DeviceThatDiesSaysTheConnectionIsGoneNotTheLibrarysWords)
{
    IsolatedConnector connector(kTestLiveness);
    auto connection = await(connector->connect(profileFor(sshd_)));
    PendingWork work;
    work.start(*connection, sshd_.home());

    sshd_.crash();
    ASSERT_TRUE(spinUntil([&] { return work.done(); }, 60000));
    const QString dropped = SshMessages::kConnectionDropped;
    expectEndedWith(work, dropped);
    EXPECT_EQ(failureOf(connection->runCommand(QStringLiteral("true")), 10000),
              QStringLiteral("SSH 命令执行失败：") + dropped);
    EXPECT_EQ(failureOf(work.sftp->listDirectory(QStringLiteral(".")), 10000),
              QStringLiteral("无法读取远端目录：") + dropped);

    work = PendingWork{};
    connection.reset();
    expectResourcesReturned();
}

TEST_F(SshLivenessTest, QuietButAnsweringDeviceKeepsItsConnection)
{
    // Nothing but keep-alives crosses the connection for several bounds, idle and busy.
    IsolatedConnector connector(kTestLiveness);
    auto connection = await(connector->connect(profileFor(sshd_)));
    spinUntil([] { return false; }, int(kTestLiveness.idleBound().count()) + 1000);
    const auto result = await(connection->runCommand(
        QStringLiteral("sleep %1; echo awake").arg(kTestLiveness.bound().count() * 2 / 1000)));
    EXPECT_EQ(result.stdoutText, QStringLiteral("awake\n"));
    await(connection->close());
}

// A loopback TCP connection: the client's descriptor and the accepted one.
struct LoopbackPair {
    int client = -1;
    int server = -1;
    LoopbackPair()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(listener, 1);
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
        client = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address);
        server = ::accept(listener, nullptr, nullptr);
        ::close(listener);
    }
    ~LoopbackPair()
    {
        for (int fd : {client, server})
            if (fd >= 0)
                ::close(fd);
    }
};

// The watcher tells a device that ended the connection from a silent one by the
// socket's state, whether or not the session has read that far.
TEST(SshSocketState, AnEndedOrResetConnectionIsClosedByThePeerAnOpenOneIsNot)
{
    enum class End { StaysOpen, Closed, Reset };
    for (const End end : {End::StaysOpen, End::Closed, End::Reset}) {
        SCOPED_TRACE(int(end));
        LoopbackPair pair;
        ASSERT_GE(pair.client, 0);
        ASSERT_GE(pair.server, 0);
        // Unread bytes on the client's side, as a session busy elsewhere leaves them.
        ASSERT_EQ(::write(pair.server, "data", 4), 4);
        if (end == End::Reset) {
            const linger abort{1, 0};
            ::setsockopt(pair.server, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        }
        if (end != End::StaysOpen) {
            ::close(pair.server);
            pair.server = -1;
        }
        EXPECT_EQ(spinUntil([&] { return socketClosedByPeer(pair.client); }, end == End::StaysOpen ? 200 : 5000),
                  end != End::StaysOpen);
    }
    EXPECT_FALSE(socketClosedByPeer(-1));
}

} // namespace
