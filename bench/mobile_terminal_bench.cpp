// Output through the phone's terminal, against the same output thrown away: `seq 1 N`
// run on a private sshd over one connection, once in the phone's terminal session (the
// login shell under a pseudo-terminal, its output fed into the emulator with the
// phone's 6000-line scroll-back) and once as a command under a pseudo-terminal whose
// output the client drops as it arrives, as `ssh -tt host seq 1 N > /dev/null` would,
// over the same connection. Bytes per second of each; runs alternate and medians are
// compared. The bar is 0.5: the phone's terminal keeps at least half the pace of the
// bare transfer. The same command without a pseudo-terminal is printed as well: the
// device's pseudo-terminal, not the phone, is what bounds a terminal's pace.
// Needs root (the sshd fixture creates a throwaway user).

#include "bench_median.h"
#include "device_tools/ssh/client_ssh_connection.h"
#include "device_tools/ssh/ssh_test_support.h"
#include "fixtures/sshd/sshd_fixture.h"
#include "mobile/terminal/mobile_ssh_terminal.h"
#include "support/coro_test_support.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kLines = 2000000;
constexpr int kRuns = 5;
constexpr int kRunLimitMs = 120000;

// The bytes `seq 1 N` writes.
qint64 seqBytes(int lines)
{
    qint64 bytes = 0;
    for (qint64 digits = 1, from = 1; from <= lines; ++digits, from *= 10)
        bytes += (std::min<qint64>(lines, from * 10 - 1) - from + 1) * (digits + 1);
    return bytes;
}

// One run in the phone's terminal: from sending the line until the marker the shell
// prints after the output has reached the emulator.
double runTerminal(SshTerminalSession &session, int run)
{
    TerminalEmulator &terminal = *session.terminal();
    const QString marker = QStringLiteral("run-%1-end").arg(run);
    bool seen = false;
    const auto watch = QObject::connect(&terminal, &TerminalEmulator::contentChanged, [&] {
        const int last = terminal.lineCount() - 1;
        seen = seen || terminal.text(std::max(0, last - 3), 0, last, terminal.columns()).contains(marker);
    });
    QElapsedTimer clock;
    clock.start();
    // The shell assembles the marker, so the echoed line does not hold it.
    terminal.sendText(QStringLiteral("seq 1 %1; printf 'run-%s-%s\\n' %2 end\r").arg(kLines).arg(run));
    spinUntil([&] { return seen; }, kRunLimitMs);
    QObject::disconnect(watch);
    return seen ? clock.nsecsElapsed() / 1e9 : -1;
}

// One run of the same output dropped by the client as it arrives; under a
// pseudo-terminal each line ends in CR LF.
double runDropped(ClientSshConnection &connection, bool pty)
{
    const qint64 expected = seqBytes(kLines) + (pty ? kLines : 0);
    QElapsedTimer clock;
    clock.start();
    auto process = ssh_test::await(connection.startCommand(QStringLiteral("seq 1 %1").arg(kLines), pty), kRunLimitMs);
    qint64 received = 0;
    QObject::connect(process.get(), &SshProcessSession::stdoutData, [&](const QByteArray &chunk) { received += chunk.size(); });
    ssh_test::await(process->exit(), kRunLimitMs);
    spinUntil([&] { return received >= expected; }, 5000);
    return received >= expected ? clock.nsecsElapsed() / 1e9 : -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (geteuid() != 0) {
        std::printf("bench_mobile_terminal: needs root for its private sshd user; skipped\n");
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    SshdFixture sshd;
    if (!sshd.start()) {
        std::fprintf(stderr, "bench_mobile_terminal: %s\n", qPrintable(sshd.error()));
        return 1;
    }
    ssh_test::IsolatedConnector connector;
    const auto shared = std::dynamic_pointer_cast<ClientSshConnection>(
        ssh_test::await(connector->connect(ssh_test::profileFor(sshd))));
    if (!shared) {
        std::fprintf(stderr, "bench_mobile_terminal: no connection\n");
        return 1;
    }
    WorkbenchDeviceLogin login;
    login.host = sshd.host();
    login.username = sshd.user();
    login.password = sshd.password();
    login.sharedConnection = shared;
    SshTerminalSession session(login, MobileSshTerminal::options());
    session.startConnect();
    if (!spinUntil([&] { return session.stage() == SshTerminalStage::Connected; }, 60000)) {
        std::fprintf(stderr, "bench_mobile_terminal: the shell did not start: %s\n", qPrintable(session.errorMessage()));
        return 1;
    }
    session.terminal()->resize(40, 60); // a phone's terminal in cells

    const double bytes = double(seqBytes(kLines));
    std::vector<double> terminalRates;
    std::vector<double> droppedRates;
    std::vector<double> withoutPtyRates;
    for (int run = 0; run < kRuns; ++run) {
        const double ours = runTerminal(session, run);
        const double dropped = runDropped(*shared, true);
        const double withoutPty = runDropped(*shared, false);
        if (ours <= 0 || dropped <= 0 || withoutPty <= 0) {
            std::fprintf(stderr, "bench_mobile_terminal: run %d did not finish\n", run);
            return 1;
        }
        terminalRates.push_back(bytes / ours);
        droppedRates.push_back(bytes / dropped);
        withoutPtyRates.push_back(bytes / withoutPty);
        std::printf("run %d: terminal %.1f MB/s, dropped %.1f MB/s, dropped without a pseudo-terminal %.1f MB/s\n", run,
                    bytes / ours / 1e6, bytes / dropped / 1e6, bytes / withoutPty / 1e6);
    }
    const double ours = median(terminalRates);
    const double reference = median(droppedRates);
    std::printf("seq 1 %d (%.1f MB): phone terminal %.1f MB/s, output dropped %.1f MB/s, without a pseudo-terminal "
                "%.1f MB/s\n",
                kLines, bytes / 1e6, ours / 1e6, reference / 1e6, median(withoutPtyRates) / 1e6);
    std::printf("phone terminal / dropped output: %.2f (bar >= 0.50)\n", ours / reference);
    session.dispose();
    return 0;
}
