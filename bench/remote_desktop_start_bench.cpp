// Remote desktop start with x11vnc already installed on the device: the time from
// start() to the first picture, against the SSH exchanges the start is made of, each
// done bare in the same run on a connection of its own: the login, the proxy's remote
// forward, the set-up script run to its exit, and the tunnel to the VNC server up to
// its version greeting. Last line: the ratio (bar <= 3). The "device" is the private
// sshd with an Xvfb display; needs root (the sshd fixture creates a throwaway user).

#include "bench_median.h"
#include "device_tools/ssh/client_ssh_connection.h"
#include "device_tools/ssh/client_ssh_connector.h"
#include "device_tools/ssh/ssh_known_hosts.h"
#include "fixtures/sshd/sshd_fixture.h"
#include "workbench/remote_desktop/remote_desktop_session.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

constexpr int kRuns = 3;

bool spinUntil(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

struct Device {
    SshdFixture &sshd;
    QTemporaryDir &sockets;
    std::shared_ptr<ClientSshConnector> connector;
    int vncPort = 0;

    RemoteDesktopScript script() const
    {
        RemoteDesktopScript script;
        script.vncPort = vncPort;
        script.socketDirectory = sockets.path();
        return script;
    }
};

// Start to first picture through the session, or a negative time on failure.
double sessionMs(const Device &device)
{
    RemoteDesktopSession::Options options;
    options.vncPort = device.vncPort;
    options.provisioner.script = device.script();
    WorkbenchDeviceLogin login{device.sshd.host(), device.sshd.user(), device.sshd.password(), nullptr,
                               device.sshd.port(), device.connector};
    RemoteDesktopSession session(login, options);
    QElapsedTimer clock;
    clock.start();
    session.start();
    const bool shown = spinUntil(
        [&] {
            return session.state() == RemoteDesktopSessionState::Failed
                || (session.client() && session.client()->hasFrame());
        },
        90000);
    const double elapsed = clock.nsecsElapsed() / 1e6;
    if (!shown || session.state() == RemoteDesktopSessionState::Failed) {
        std::fprintf(stderr, "bench_remote_desktop_start: %s\n", qPrintable(session.message()));
        return -1;
    }
    session.dispose();
    return elapsed;
}

// The same exchanges done bare, one after the other; a negative time on failure.
double bareExchangesMs(const Device &device)
{
    QElapsedTimer clock;
    clock.start();
    SshConnectionProfile profile;
    profile.host = device.sshd.host();
    profile.port = device.sshd.port();
    profile.username = device.sshd.user();
    profile.password = device.sshd.password();
    auto connection = std::dynamic_pointer_cast<ClientSshConnection>(QCoro::waitFor(device.connector->connect(profile)));
    if (!connection)
        return -1;
    std::unique_ptr<SshRemoteForward> forward = QCoro::waitFor(connection->forwardRemote(QStringLiteral("127.0.0.1")));

    std::unique_ptr<SshProcessSession> process = QCoro::waitFor(connection->startCommand(QStringLiteral("bash -se")));
    QByteArray output;
    QObject::connect(process.get(), &SshProcessSession::stdoutData, [&](const QByteArray &chunk) { output += chunk; });
    RemoteDesktopScript script = device.script();
    script.proxyPort = forward ? forward->port() : 0;
    process->write(script.standardInput(device.sshd.password(), QStringLiteral("benchPw1")));
    QCoro::waitFor(process->closeInput());
    const SshProcessExit exit = QCoro::waitFor(process->exit());
    if (exit.exitCode != 0 || !output.contains("ODRD:ready")) {
        std::fprintf(stderr, "bench_remote_desktop_start: the bare script failed:\n%s\n", output.constData());
        return -1;
    }

    std::unique_ptr<SshForwardChannel> tunnel =
        QCoro::waitFor(connection->forwardLocal(QStringLiteral("127.0.0.1"), device.vncPort));
    QByteArray greeting;
    QObject::connect(tunnel.get(), &SshForwardChannel::data, [&](const QByteArray &chunk) { greeting += chunk; });
    if (!spinUntil([&] { return greeting.size() >= 12; }, 30000))
        return -1;
    const double elapsed = clock.nsecsElapsed() / 1e6;
    QCoro::waitFor(tunnel->close());
    QCoro::waitFor(connection->close());
    return elapsed;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (geteuid() != 0) {
        std::printf("bench_remote_desktop_start: needs root for its private sshd user; skipped\n");
        return 0;
    }
    SshdFixture sshd;
    if (!sshd.start() || !sshd.installSudoStandIn()) {
        std::fprintf(stderr, "bench_remote_desktop_start: %s\n", qPrintable(sshd.error()));
        return 1;
    }
    // The device's desktop: a display of its own, reached through a socket folder that
    // holds only its socket.
    QProcess display;
    display.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                          QStringLiteral("0"), QStringLiteral("800x600x24"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp")});
    if (!display.waitForReadyRead(20000)) {
        std::fprintf(stderr, "bench_remote_desktop_start: Xvfb did not start\n");
        return 1;
    }
    const QString number = QString::fromLatin1(display.readLine().trimmed());
    QTemporaryDir sockets;
    QFile::link(QStringLiteral("/tmp/.X11-unix/X") + number, sockets.filePath(QStringLiteral("X")) + number);

    QTemporaryDir keys;
    Device device{sshd, sockets,
                  std::make_shared<ClientSshConnector>(
                      std::make_shared<SshKnownHosts>(keys.filePath(QStringLiteral("known_hosts.json")))),
                  SshdFixture::freeLoopbackPort()};

    std::vector<double> session;
    std::vector<double> bare;
    int status = 0;
    for (int run = 0; run < kRuns && status == 0; ++run) {
        const double ours = sessionMs(device);
        const double peer = bareExchangesMs(device);
        if (ours < 0 || peer < 0) {
            status = 1;
            break;
        }
        std::printf("run %d: start to first picture %.0f ms, bare exchanges %.0f ms\n", run + 1, ours, peer);
        session.push_back(ours);
        bare.push_back(peer);
    }
    // x11vnc keeps running by design; the throwaway user's copy goes with the bench.
    QProcess::execute(QStringLiteral("pkill"), {QStringLiteral("-u"), sshd.user(), QStringLiteral("-x"), QStringLiteral("x11vnc")});
    display.kill();
    display.waitForFinished(5000);
    if (status != 0)
        return status;
    std::printf("remote desktop start to first picture / its SSH exchanges done bare (median of %d, bar <= 3):\n", kRuns);
    std::printf("%.2f\n", median(session) / median(bare));
    return 0;
}
