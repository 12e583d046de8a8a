/*
 * Drives a remote desktop session, its provisioner and its SSH tunnel over loopback, and checks
 * both the result and what is left behind: SSH connections, listening ports, secrets in process
 * arguments. The display and its xterm are shared by the suite, while each test builds a fresh
 * login and takes a new VNC port through options(). Those leftovers are read from /proc, so the
 * helpers at the top depend on Linux. Most results arrive through the Qt event loop, so the tests
 * wait with spinUntil or pollUntil before they assert.
 */
#include "../terminal/terminal_test_support.h"
#include "fixtures/sshd/sshd_test_suite.h"
#include "support/device_desktop_display.h"
#include "workbench/remote_desktop/remote_desktop_session.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <atomic>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/types.h>

// The remote desktop end to end: the private sshd stands for the device, an Xvfb
// display with an xterm for its desktop, and the real x11vnc is started by the set-up
// script as the device's user.
namespace {

using terminal_test::SshdLogin;

// A file that cannot be opened gives an empty string, not an error. The /proc scans rely on this,
// because a process may end between being listed and being read.
std::string readWhole(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Listening TCP sockets of this process, by port.
QList<int> ownListeningPorts()
{
    // The kernel tables list sockets of other processes too, so the inodes behind this process's
    // own descriptors are collected first and used as a filter.
    QSet<QString> inodes;
    // Socket descriptors are links to targets that do not exist as files, and Qt lists such broken
    // links only with QDir::System.
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        // Qt may put a directory in front of the link target, so the part after the last slash is
        // taken. "socket:[4711]" then loses its first eight characters and the closing bracket,
        // leaving "4711".
        const QString target = fd.symLinkTarget().section(QLatin1Char('/'), -1);
        if (target.startsWith(QLatin1String("socket:[")))
            inodes.insert(target.mid(8).chopped(1));
    }
    QList<int> ports;
    for (const char *table : {"/proc/self/net/tcp", "/proc/self/net/tcp6"}) {
        const QStringList lines = QString::fromStdString(readWhole(table)).split(QLatin1Char('\n'));
        // The first line holds the column titles.
        for (const QString &line : lines.mid(1)) {
            const QStringList fields = line.simplified().split(QLatin1Char(' '));
            // Field 3 is the state, where 0A means listening, and field 9 is the inode. The port
            // is the hexadecimal part of the local address in field 1: "0100007F:1F90" gives 8080.
            // The size check also drops the empty string after the last newline.
            if (fields.size() > 9 && fields.at(3) == QLatin1String("0A") && inodes.contains(fields.at(9)))
                ports.append(fields.at(1).section(QLatin1Char(':'), 1).toInt(nullptr, 16));
        }
    }
    return ports;
}

// Established TCP connections towards a port (our side of SSH connections to the sshd).
int connectionsTo(int port)
{
    // The port is compared with the remote address in field 2. The sshd's own end of the same
    // connection has it as the local address, so a loopback connection counts once. The number is
    // a snapshot covering other processes as well, which is why callers poll it.
    int count = 0;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        const QStringList lines = QString::fromStdString(readWhole(table)).split(QLatin1Char('\n'));
        for (const QString &line : lines.mid(1)) {
            const QStringList fields = line.simplified().split(QLatin1Char(' '));
            if (fields.size() > 3 && fields.at(3) == QLatin1String("01") &&
                fields.at(2).section(QLatin1Char(':'), 1).toInt(nullptr, 16) == port)
                ++count;
        }
    }
    return count;
}

// Lets the event loop run for a while (late events would show up in it).
void settle(int milliseconds)
{
    // The condition never holds, so the call uses up its full time while events are handled.
    spinUntil([] { return false; }, milliseconds);
}

// A blocking probe: the kernel completes the connection from the listen queue, so this works even
// when the listener lives in the calling thread. The socket closes on return, so a success leaves
// a brief connection for the listener to handle.
bool portAccepts(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    return socket.waitForConnected(2000);
}

// Looks through every process's arguments and environment every 50 ms for secrets.
class SecretWatch {
public:
    // The secrets are converted before the thread starts and stay unchanged after that, so the
    // thread reads them without a lock. Starting it in the body means the members declared after
    // thread_ are already initialised.
    explicit SecretWatch(QStringList secrets)
    {
        for (const QString &secret : secrets)
            secrets_.push_back(secret.toStdString());
        thread_ = std::thread([this] {
            while (!stop_) {
                sample();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    ~SecretWatch() { finish(); }
    // Can be called again, as the destructor does, because a joined thread is no longer joinable.
    // Waits for the sample in progress and a sleep of up to 50 ms.
    void finish()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    // Where a secret was seen, or empty; how many samples ran.
    std::string found() const { return found_; }
    int samples() const { return samples_; }

private:
    void sample()
    {
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            // Process folders have numeric names; this skips "self", "net" and the dot entries.
            if (!pid.at(0).isDigit())
                continue;
            for (const char *part : {"/cmdline", "/environ"}) {
                const std::string path = "/proc/" + pid.toStdString() + part;
                const std::string content = readWhole(path);
                // An empty secret would match at position 0 of every text, so it is passed over.
                // The first hit is kept, together with the command line of the process it was seen
                // in.
                for (const std::string &secret : secrets_)
                    if (!secret.empty() && content.find(secret) != std::string::npos && found_.empty())
                        found_ = path + ": " + readWhole("/proc/" + pid.toStdString() + "/cmdline");
            }
        }
        // Counted after a full pass, so a test can tell that an empty result comes from a watch
        // that really ran.
        ++samples_;
    }

    std::vector<std::string> secrets_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    // Written by the watching thread without a lock: read it after finish(), whose join makes the
    // last write visible.
    std::string found_;
    std::atomic<int> samples_{0};
};

// Holds what the tests share, one display with its xterm, and what is made anew for each test, the
// login. Both shared pointers are static because the suite set-up and tear-down run without an
// instance.
class RemoteDesktopEndToEnd : public SshdTestSuite {
protected:
    static void SetUpTestSuite()
    {
        SshdTestSuite::SetUpTestSuite();
        // A failed assertion returns from the set-up at once and leaves the later members null,
        // which the tear-down allows for.
        ASSERT_TRUE(sshd_->installSudoStandIn()) << sshd_->error().toStdString();
        display_ = std::make_unique<DeviceDesktopDisplay>();
        const QString failure = display_->start(QSize(800, 600));
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display_->display());
        // An inherited value would name a cookie file for the display the tests were launched
        // from, not for this one.
        environment.remove(QStringLiteral("XAUTHORITY"));
        xterm_ = new QProcess;
        xterm_->setProcessEnvironment(environment);
        xterm_->start(QStringLiteral("xterm"), {QStringLiteral("-geometry"), QStringLiteral("80x24+20+20"),
                                                QStringLiteral("-e"), QStringLiteral("top")});
    }
    static void TearDownTestSuite()
    {
        // Goes first because it takes the device user's name from sshd_, which belongs to the base
        // suite. The xterm is likewise stopped before the display it draws on.
        stopDeviceVncServers();
        if (xterm_) {
            xterm_->kill();
            xterm_->waitForFinished(5000);
            delete xterm_;
            xterm_ = nullptr;
        }
        display_.reset();
        SshdTestSuite::TearDownTestSuite();
    }

    // x11vnc keeps running on the device by design; the test's device user must go.
    // SIGTERM lets it remove its shared memory segments.
    static void stopDeviceVncServers()
    {
        // Without an sshd, or with a user the system does not know, there is nothing to look for.
        const passwd *user = sshd_ ? getpwnam(sshd_->user().toLocal8Bit().constData()) : nullptr;
        if (!user)
            return;
        for (const QFileInfo &entry : QDir(QStringLiteral("/proc")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            // Both the owner and the name must match, so an x11vnc of another user keeps running.
            // The kernel ends comm with a newline, hence the one in the comparison.
            if (entry.ownerId() == user->pw_uid && readWhole((entry.filePath() + QStringLiteral("/comm")).toStdString()) == "x11vnc\n")
                ::kill(entry.fileName().toInt(), SIGTERM);
        }
    }

    void SetUp() override
    {
        SshdTestSuite::SetUp();
        login_ = std::make_unique<SshdLogin>(*sshd_);
    }

    RemoteDesktopSession::Options options()
    {
        // The session and the script must agree on the port, so one free port is written to both
        // places. Another call picks a port anew, so a test that needs the same values twice has
        // to keep the returned object.
        RemoteDesktopSession::Options options;
        options.vncPort = SshdFixture::freeLoopbackPort();
        options.provisioner.script.vncPort = options.vncPort;
        // The device shows exactly the test's display.
        options.provisioner.script.socketDirectory = display_->socketFolder();
        return options;
    }

    static QString messages(const QStringList &seen) { return seen.join(QStringLiteral(" | ")); }

    std::unique_ptr<SshdLogin> login_;
    static inline std::unique_ptr<DeviceDesktopDisplay> display_;
    static inline QProcess *xterm_ = nullptr;
};

TEST_F(RemoteDesktopEndToEnd, OwnConnectionsReachALivePictureAndNoPasswordShowsInAnyProcess)
{
    RemoteDesktopSession session(login_->login(), options());
    QStringList seen;
    // A change that leaves the message as it was is not recorded again, so the list can be
    // compared exactly with the expected steps.
    QObject::connect(&session, &RemoteDesktopSession::changed, [&] {
        if (seen.isEmpty() || seen.last() != session.message())
            seen.append(session.message());
    });
    // Begins before start() so that the whole provisioning is sampled. The VNC password can be
    // read only once the provisioner exists, so it gets a second watch a moment later.
    SecretWatch watch({sshd_->password(), QStringLiteral("placeholder")});
    session.start();
    // The repeated call must have no effect: a second run could show up as extra messages or as a
    // second SSH connection in the checks below.
    session.start();
    ASSERT_TRUE(session.provisioner());
    const QString vncPassword = session.provisioner()->vncPassword();
    SecretWatch vncWatch({vncPassword});

    // The script tries each display and cookie for seconds each: a busy machine needs minutes.
    ASSERT_TRUE(spinUntil([&] { return session.state() != RemoteDesktopSessionState::Preparing; }, 240000))
        << messages(seen).toStdString();
    ASSERT_EQ(session.state(), RemoteDesktopSessionState::Ready) << messages(seen).toStdString();
    EXPECT_EQ(seen, (QStringList{RemoteDesktopMessages::kConnecting, RemoteDesktopMessages::kStarting,
                                 RemoteDesktopMessages::kOpeningTunnel}));
    ASSERT_TRUE(session.client());
    // Ready means that a client exists, not that a picture has arrived, so the first frame has its
    // own wait.
    ASSERT_TRUE(spinUntil([&] { return session.client() && session.client()->hasFrame(); }, 30000))
        << session.client()->errorMessage().toStdString();
    const QImage frame = session.client()->frame();
    // The size tells the test's 800 by 600 display from another one the script might have found.
    EXPECT_EQ(frame.size(), QSize(800, 600)) << "the test's display is " << display_->display().toStdString();
    QDir().mkpath(QStringLiteral(ORVEXDECK_SCREENSHOT_DIR));
    frame.save(QStringLiteral(ORVEXDECK_SCREENSHOT_DIR "/remote-desktop-session.png"));

    // The provisioning connection closed at its end; the tunnel's stays while it runs.
    ASSERT_TRUE(session.tunnel() && session.tunnel()->ownsConnection());
    // Taken now, while the tunnel exists, to check after dispose() that nothing listens there.
    const int tunnelPort = session.tunnel()->localPort();
    // One connection is left, the tunnel's. A close takes a moment to appear in the kernel tables,
    // so the count is polled.
    EXPECT_TRUE(pollUntil([&] { return connectionsTo(sshd_->port()) == 1; })) << connectionsTo(sshd_->port());

    // The session ends before the watches do, so its shutdown is sampled too. Both watches must
    // finish before found() is read.
    session.dispose();
    watch.finish();
    vncWatch.finish();
    // More than 20 samples with 50 ms between them means at least a second of watching, so an
    // empty result carries weight.
    EXPECT_GT(watch.samples(), 20);
    EXPECT_EQ(watch.found(), std::string());
    EXPECT_EQ(vncWatch.found(), std::string());
    EXPECT_TRUE(pollUntil([&] { return connectionsTo(sshd_->port()) == 0; })) << connectionsTo(sshd_->port());
    EXPECT_FALSE(ownListeningPorts().contains(tunnelPort));
}

TEST_F(RemoteDesktopEndToEnd, CancellingProvisioningClosesTheForwardAndOnlyAnOwnConnection)
{
    // Runs once with a connection the provisioner opens itself and once with one handed in, which
    // it must leave open.
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared connection" : "own connection");
        std::shared_ptr<ClientSshConnection> connection;
        if (shared)
            connection = terminal_test::connectTo(*login_->connector(), *sshd_);
        // Counted after the shared connection is up, so it is included here. With nothing else
        // connected this is 0 in the first round and 1 in the second.
        const int before = connectionsTo(sshd_->port());
        RemoteDesktopSession::Options sessionOptions = options();
        RemoteDesktopProvisioner provisioner(login_->login(connection), sessionOptions.provisioner);
        std::vector<RemoteDesktopStage> stages;
        provisioner.provision([&](const RemoteDesktopProgress &progress) { stages.push_back(progress.stage); });
        // The second stage is the moment to cancel: the connection is up and the forward is
        // listening, but the work is not done.
        ASSERT_TRUE(spinUntil([&] { return stages.size() >= 2; }, 30000));
        EXPECT_EQ(stages, (std::vector<RemoteDesktopStage>{RemoteDesktopStage::connecting, RemoteDesktopStage::starting}));
        EXPECT_EQ(provisioner.ownsConnection(), !shared);
        const int proxyPort = provisioner.proxyPort();
        EXPECT_GT(proxyPort, 0);
        // Shows that the port was open before the cancel; otherwise its being closed afterwards
        // would prove nothing.
        EXPECT_TRUE(portAccepts(proxyPort));

        bool finished = false;
        QObject::connect(&provisioner, &RemoteDesktopProvisioner::finished, [&] { finished = true; });
        provisioner.cancel();
        ASSERT_TRUE(spinUntil([&] { return finished; }, 20000));
        EXPECT_EQ(provisioner.proxy()->channelCount(), 0);
        EXPECT_TRUE(pollUntil([&] { return !portAccepts(proxyPort); }));
        // Gives a late progress report time to arrive; it would add a third stage.
        settle(500);
        EXPECT_EQ(stages.size(), 2u);
        if (shared) {
            EXPECT_FALSE(connection->isClosed());
            // A command that makes the round trip shows that the shared connection still works,
            // beyond its not being marked closed.
            const SshCommandResult result = ssh_test::await(connection->runCommand(QStringLiteral("echo still")));
            EXPECT_EQ(result.stdoutText, QStringLiteral("still\n"));
            ssh_test::await(connection->close());
        }
        // The test closed the shared connection itself, so that round expects one less than
        // before: 1 - 1 = 0. In the other round the provisioner's own connection must be gone,
        // which gives back the starting count.
        EXPECT_TRUE(pollUntil([&] { return connectionsTo(sshd_->port()) == before - (shared ? 1 : 0); }));
    }
}

TEST_F(RemoteDesktopEndToEnd, EachViewerOfTheTunnelGetsItsOwnChannel)
{
    // An echo server on the device's loopback stands for x11vnc.
    QTcpServer echo;
    ASSERT_TRUE(echo.listen(QHostAddress::LocalHost, 0));
    int accepted = 0;
    QObject::connect(&echo, &QTcpServer::newConnection, [&] {
        // One signal may stand for several waiting connections, so the queue is emptied. The
        // socket is also the context of its handler, which therefore ends with it.
        while (QTcpSocket *socket = echo.nextPendingConnection()) {
            ++accepted;
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->write(socket->readAll()); });
        }
    });
    // The tunnel gets an open connection here, so it does not own it and closing the tunnel must
    // leave it open.
    auto connection = terminal_test::connectTo(*login_->connector(), *sshd_);
    std::unique_ptr<VncSshTunnel> tunnel = ssh_test::await(VncSshTunnel::open(login_->login(connection), echo.serverPort()));
    EXPECT_FALSE(tunnel->ownsConnection());
    QTcpSocket first;
    QTcpSocket second;
    first.connectToHost(QHostAddress::LocalHost, quint16(tunnel->localPort()));
    second.connectToHost(QHostAddress::LocalHost, quint16(tunnel->localPort()));
    // The sockets may still be connecting; Qt keeps the bytes and sends them once they are
    // connected.
    first.write("one");
    second.write("two");
    QByteArray fromFirst;
    QByteArray fromSecond;
    // Replies can come in pieces, so they are added up. Exact equality also catches mixed streams:
    // "onetwo" on one socket would never match.
    ASSERT_TRUE(spinUntil([&] {
        fromFirst += first.readAll();
        fromSecond += second.readAll();
        return fromFirst == "one" && fromSecond == "two";
    }));
    EXPECT_EQ(accepted, 2);

    // Closing stops listening but leaves accepted viewers running.
    const int port = tunnel->localPort();
    ssh_test::await(tunnel->close());
    EXPECT_FALSE(ownListeningPorts().contains(port));
    EXPECT_FALSE(connection->isClosed());
    // The first viewer's channel outlives the listener: "again" comes back and is added to the
    // earlier "one".
    first.write("again");
    ASSERT_TRUE(spinUntil([&] {
        fromFirst += first.readAll();
        return fromFirst == "oneagain";
    }));
    ssh_test::await(connection->close());
}

TEST_F(RemoteDesktopEndToEnd, DisposingWhileTheTunnelOpensLeavesNoListeningSocket)
{
    RemoteDesktopSession session(login_->login(), options());
    // The baseline is taken before start(), so a port that the provisioning or the tunnel leaves
    // open makes the final lists differ.
    const QList<int> before = ownListeningPorts();
    // The suite's sshd also logged the earlier cases' logins.
    const qsizetype loginsBefore = sshd_->log().count(QStringLiteral("Accepted password"));
    bool disposedWhileOpening = false;
    // Disposes from inside the session's own signal, which hits the moment the tunnel begins to
    // open. The flag is set first, so a change reported during dispose() cannot call it again.
    QObject::connect(&session, &RemoteDesktopSession::changed, [&] {
        if (session.message() == RemoteDesktopMessages::kOpeningTunnel && !disposedWhileOpening) {
            disposedWhileOpening = true;
            session.dispose();
        }
    });
    session.start();
    ASSERT_TRUE(spinUntil([&] { return disposedWhileOpening; }, 240000)) << session.message().toStdString();
    // The tunnel's own connection finishes opening after the dispose and is closed. Until
    // it has logged in, no connection may just mean it has not connected yet.
    ASSERT_TRUE(pollUntil([&] { return sshd_->log().count(QStringLiteral("Accepted password")) >= loginsBefore + 2; },
                          60000))
        << sshd_->log().toStdString();
    EXPECT_TRUE(pollUntil([&] { return connectionsTo(sshd_->port()) == 0; }, 20000)) << connectionsTo(sshd_->port());
    // A listener opened late would appear during this wait.
    settle(300);
    EXPECT_EQ(ownListeningPorts(), before);
    // Disposing does not count as a result: the state stays where it was and no client is made.
    EXPECT_EQ(session.state(), RemoteDesktopSessionState::Preparing);
    EXPECT_EQ(session.client(), nullptr);
}

} // namespace
