// Terminal throughput: `seq 1 2000000` through the login shell's pseudo-terminal into
// the emulator, shown by a terminal view in a fixed-size window, against the same
// output read and discarded by a plain command on the same SSH connection (a `cat`
// into /dev/null). Also the memory growth once the scroll-back is full, and the UI
// thread's longest stall during the burst as a ratio to a 16.7 ms frame. A second
// reference, not part of the ratio: the same command under a pseudo-terminal, its
// output read and discarded, which is what the device's terminal and SSH server take
// before any emulator is involved.
// Needs root (the sshd fixture creates a throwaway user).

#include "device_tools/ssh/client_ssh_connection.h"
#include "device_tools/ssh/client_ssh_connector.h"
#include "device_tools/ssh/ssh_known_hosts.h"
#include "fixtures/sshd/sshd_fixture.h"
#include "resident_memory.h"
#include "workbench/terminal/ssh_terminal_session.h"
#include "workbench/terminal/terminal_view.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr auto kCommand = "seq 1 2000000";
constexpr double kFrameMs = 1000.0 / 60.0;

// Spins the event loop until done() holds, recording the longest gap between ticks of
// a 2 ms timer (the UI thread's longest stall).
template<typename Done>
double spinMeasuringStall(Done done)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer probe;
    probe.setInterval(2);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last > 0)
            longest = std::max(longest, now - last);
        last = now;
    });
    probe.start();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return std::max(0.0, longest / 1e6 - 2.0);
}

QString screenText(const TerminalEmulator &terminal)
{
    return terminal.text(terminal.historySize(), 0, terminal.lineCount() - 1, terminal.columns());
}

// Time to read the command's whole output, discarding it, over the connection; with a
// pseudo-terminal, what the device's terminal and the SSH server take without any
// emulator.
double discardedReadSeconds(ClientSshConnection &connection, bool withPty, qint64 *bytes)
{
    QElapsedTimer clock;
    clock.start();
    auto process = QCoro::waitFor(connection.startCommand(QString::fromLatin1(kCommand), withPty));
    bool closed = false;
    QObject::connect(process.get(), &SshProcessSession::stdoutData, [&](const QByteArray &chunk) { *bytes += chunk.size(); });
    QObject::connect(process.get(), &SshProcessSession::stdoutClosed, [&] { closed = true; });
    while (!closed)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return clock.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (geteuid() != 0) {
        std::printf("bench_terminal: needs root for its private sshd user; skipped\n");
        return 0;
    }
    SshdFixture sshd;
    if (!sshd.start()) {
        std::fprintf(stderr, "bench_terminal: %s\n", qPrintable(sshd.error()));
        return 1;
    }
    QTemporaryDir keys;
    auto connector = std::make_shared<ClientSshConnector>(
        std::make_shared<SshKnownHosts>(keys.filePath(QStringLiteral("known_hosts.json"))));
    SshConnectionProfile profile;
    profile.host = sshd.host();
    profile.port = sshd.port();
    profile.username = sshd.user();
    profile.password = sshd.password();
    auto connection = std::dynamic_pointer_cast<ClientSshConnection>(QCoro::waitFor(connector->connect(profile)));

    WorkbenchDeviceLogin login{sshd.host(), sshd.user(), sshd.password(), connection, sshd.port(), connector};
    SshTerminalSession session(login);
    QQuickWindow window;
    window.resize(1000, 700);
    auto *view = new TerminalView(window.contentItem());
    view->setSize(window.size());
    view->setTerminal(session.terminal());
    view->setController(session.terminalController());
    window.show();

    QCoro::waitFor(session.connect());
    if (session.stage() != SshTerminalStage::Connected) {
        std::fprintf(stderr, "bench_terminal: %s\n", qPrintable(session.errorMessage()));
        return 1;
    }
    TerminalEmulator &terminal = *session.terminal();
    // A quiet prompt, so the end marker is the only new text at the end.
    terminal.sendText(QStringLiteral("PS1=; stty -echo; echo READY$((1+1))\r"));
    while (!screenText(terminal).contains(QStringLiteral("READY2")))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    qint64 plainBytes = 0;
    const double plainSeconds = discardedReadSeconds(*connection, false, &plainBytes);
    qint64 ptyBytes = 0;
    const double ptySeconds = discardedReadSeconds(*connection, true, &ptyBytes);

    // The scroll-back (10,000 lines) is full after the first fraction of the burst; RSS
    // is taken there and at the end.
    const qint64 startScrolled = terminal.linesScrolledOff();
    qint64 rssFull = 0;
    QElapsedTimer clock;
    clock.start();
    terminal.sendText(QString::fromLatin1(kCommand) + QStringLiteral("; echo DONE$((1+1))\r"));
    const double stallMs = spinMeasuringStall([&] {
        if (rssFull == 0 && terminal.linesScrolledOff() - startScrolled > 50000)
            rssFull = residentBytes();
        return screenText(terminal).contains(QStringLiteral("DONE2"));
    });
    const double terminalSeconds = clock.nsecsElapsed() / 1e9;
    const qint64 rssEnd = residentBytes();

    const double plainRate = plainBytes / plainSeconds;
    const double terminalRate = plainBytes / terminalSeconds; // the same output
    std::printf("plain read over SSH: %lld bytes in %.2f s (%.1f MB/s)\n", static_cast<long long>(plainBytes),
                plainSeconds, plainRate / 1e6);
    std::printf("through a pty, discarded: %lld bytes in %.2f s (%.1f MB/s of the plain output; %.3f of the plain "
                "read)\n",
                static_cast<long long>(ptyBytes), ptySeconds, plainBytes / ptySeconds / 1e6, plainSeconds / ptySeconds);
    std::printf("through the pty into the emulator: %.2f s (%.1f MB/s), %lld lines scrolled\n", terminalSeconds,
                terminalRate / 1e6, static_cast<long long>(terminal.linesScrolledOff() - startScrolled));
    std::printf("RSS growth after the scroll-back filled: %.1f MiB (limit: flat)\n", (rssEnd - rssFull) / 1048576.0);
    std::printf("longest UI stall during the burst / 16.7 ms frame: %.2f (bar <= 2)\n", stallMs / kFrameMs);
    std::printf("terminal throughput / plain read over the same connection (bar >= 0.5): %.3f\n",
                terminalRate / plainRate);
    session.dispose();
    QCoro::waitFor(connection->close());
    return 0;
}
