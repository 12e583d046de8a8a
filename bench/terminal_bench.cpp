// Terminal output to the screen, side by side with the terminal users would otherwise
// pick: `seq 1 N` run over the same private sshd, through a pseudo-terminal on the
// device, in our terminal (SSH session, emulator and the real terminal view in a
// fixed-size window) and in xterm running OpenSSH's `ssh -tt` (same size in cells, same
// font and pixel size, the same scroll-back), both on one Xvfb display of this
// program's own. Each run's command sets the window title before its output and after
// it; the time is from the first title to the last line on screen: for our terminal
// the first frame that shows the output up to the second title, for xterm the second
// title change as the X server reports it. Runs alternate; medians are compared. N is
// sized for xterm, whose runs take seconds; ours take a fraction of one. Also the
// memory growth once the scroll-back is full and the UI thread's longest stall during
// the bursts, against a 16.7 ms frame.
// Needs root (the sshd fixture creates a throwaway user).

#include "bench_median.h"
#include "device_tools/ssh/client_ssh_connection.h"
#include "device_tools/ssh/client_ssh_connector.h"
#include "device_tools/ssh/ssh_known_hosts.h"
#include "fixtures/sshd/sshd_fixture.h"
#include "private_x_display.h"
#include "resident_memory.h"
#include "ui/theme/orvex_monospace_families.h"
#include "workbench/terminal/ssh_terminal_session.h"
#include "workbench/terminal/terminal_theme.h"
#include "workbench/terminal/terminal_view.h"
#include "xterm_title_timer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace {

constexpr int kLines = 150000;
constexpr int kRuns = 3;
constexpr int kRunLimitMs = 60000;
constexpr double kFrameMs = 1000.0 / 60.0;
const QSize kWindowSize(1000, 700);

// The command of one run: a title before the output and one after it.
QString titledCommand(const QString &startTitle, const QString &endTitle)
{
    return QStringLiteral("printf '\\033]2;%1\\007'; seq 1 %2; printf '\\033]2;%3\\007'")
        .arg(startTitle)
        .arg(kLines)
        .arg(endTitle);
}

// The terminal view as the application has it, noting which state of the emulator
// each frame shows: every change of the output counts the version up, a paint takes
// the version it drew, and the window's next frame shows that version.
class ObservedTerminalView : public TerminalView {
public:
    using TerminalView::TerminalView;

    void observe(TerminalEmulator *terminal)
    {
        QObject::connect(terminal, &TerminalEmulator::contentChanged, this, [this] { ++version_; });
    }
    qint64 version() const { return version_; }

    // From the window's frameSwapped, on the thread that renders.
    void frameShown(qint64 nowNs)
    {
        const qint64 painted = paintedVersion_.exchange(-1);
        if (painted < 0)
            return;
        std::lock_guard lock(mutex_);
        shown_.emplace_back(painted, nowNs);
    }

    // When the first frame showing `version` or a later one was shown, or -1.
    qint64 shownAt(qint64 version) const
    {
        std::lock_guard lock(mutex_);
        for (const auto &[painted, at] : shown_)
            if (painted >= version)
                return at;
        return -1;
    }

    void paint(QPainter *painter) override
    {
        // The UI thread waits while the scene is synchronised: the version is the one drawn.
        TerminalView::paint(painter);
        paintedVersion_ = version_.load();
    }

private:
    std::atomic<qint64> version_{0};
    std::atomic<qint64> paintedVersion_{-1};
    mutable std::mutex mutex_;
    std::vector<std::pair<qint64, qint64>> shown_;
};

struct OurRun {
    double seconds = -1;
    double stallMs = 0;
};

// Waits for events until done() holds or limitMs pass, recording the longest gap
// between ticks of a 2 ms timer (the UI thread's longest stall).
template <typename Done>
double waitMeasuringStall(Done done, int limitMs)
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
    while (!done() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return std::max(0.0, longest / 1e6 - 2.0);
}

OurRun runOurs(SshTerminalSession &session, ObservedTerminalView &view, const QElapsedTimer &clock, int run,
               qint64 *rssWhenFull)
{
    TerminalEmulator &terminal = *session.terminal();
    const QString startTitle = QStringLiteral("ours-start-%1").arg(run);
    const QString endTitle = QStringLiteral("ours-end-%1").arg(run);
    qint64 startNs = -1;
    bool endTitleSeen = false;
    const auto titles = QObject::connect(&terminal, &TerminalEmulator::titleChanged, [&](const QString &title) {
        if (title == startTitle)
            startNs = clock.nsecsElapsed();
        else if (title == endTitle)
            endTitleSeen = true;
    });
    const qint64 startScrolled = terminal.linesScrolledOff();
    OurRun result;
    // The output up to the end title: the version once the write that carried the
    // title has returned.
    qint64 endVersion = -1;
    qint64 shownNs = -1;
    terminal.sendText(titledCommand(startTitle, endTitle) + u'\r');
    result.stallMs = waitMeasuringStall(
        [&] {
            if (rssWhenFull && *rssWhenFull == 0 && terminal.linesScrolledOff() - startScrolled > 50000)
                *rssWhenFull = residentBytes();
            if (endTitleSeen && endVersion < 0)
                endVersion = view.version();
            if (endVersion >= 0)
                shownNs = view.shownAt(endVersion);
            return shownNs >= 0;
        },
        kRunLimitMs);
    QObject::disconnect(titles);
    if (shownNs >= 0 && startNs >= 0)
        result.seconds = double(shownNs - startNs) / 1e9;
    return result;
}

QString screenText(const TerminalEmulator &terminal)
{
    return terminal.text(terminal.historySize(), 0, terminal.lineCount() - 1, terminal.columns());
}

} // namespace

int main(int argc, char **argv)
{
    if (geteuid() != 0) {
        std::printf("bench_terminal: needs root for its private sshd user; skipped\n");
        return 0;
    }
    PrivateXDisplay display;
    QString error;
    // Room for both windows side by side: a window covered by another one is not
    // drawn at all.
    if (!display.start(QSize(kWindowSize.width() * 2 + 200, kWindowSize.height() + 100), &error)) {
        std::fprintf(stderr, "bench_terminal: %s\n", qPrintable(error));
        return 1;
    }
    qputenv("DISPLAY", display.name().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);

    SshdFixture::Options sshdOptions;
    sshdOptions.clientKeyLogin = true;
    SshdFixture sshd(sshdOptions);
    if (!sshd.start()) {
        std::fprintf(stderr, "bench_terminal: %s\n", qPrintable(sshd.error()));
        return 1;
    }
    QTemporaryDir keys;
    auto connector = std::make_shared<ClientSshConnector>(
        std::make_shared<SshKnownHosts>(keys.filePath(QStringLiteral("known_hosts.json"))));
    WorkbenchDeviceLogin login{sshd.host(), sshd.user(), sshd.password(), nullptr, sshd.port(), connector};
    SshTerminalSession session(login);
    QQuickWindow window;
    window.setGeometry(QRect(QPoint(0, 0), kWindowSize));
    auto *view = new ObservedTerminalView(window.contentItem());
    view->setSize(window.size());
    view->setTerminal(session.terminal());
    view->setController(session.terminalController());
    view->observe(session.terminal());
    QElapsedTimer clock;
    clock.start();
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, view, [view, &clock] { view->frameShown(clock.nsecsElapsed()); },
        Qt::DirectConnection);
    window.show();

    QCoro::waitFor(session.connect());
    if (session.stage() != SshTerminalStage::Connected) {
        std::fprintf(stderr, "bench_terminal: %s\n", qPrintable(session.errorMessage()));
        return 1;
    }
    TerminalEmulator &terminal = *session.terminal();
    // A quiet prompt: the typed command is not echoed.
    terminal.sendText(QStringLiteral("PS1=; stty -echo; echo READY$((1+1))\r"));
    waitMeasuringStall([&] { return screenText(terminal).contains(QStringLiteral("READY2")); }, 30000);

    // xterm at the same size in cells, with the font the view resolved, at the same
    // pixel size, and the same scroll-back.
    QFont font;
    font.setFamilies(orvexMonospaceFamilies());
    font.setPixelSize(TerminalTheme::kFontPixelSize);
    font.setStyleHint(QFont::Monospace);
    const QString family = QFontInfo(font).family();
    const auto xtermArguments = [&](const QString &command) {
        return QStringList{QStringLiteral("-geometry"),
                           QStringLiteral("%1x%2+%3+0")
                               .arg(view->columns())
                               .arg(view->rows())
                               .arg(kWindowSize.width() + 50),
                           QStringLiteral("-fa"),
                           QStringLiteral("%1:pixelsize=%2").arg(family).arg(TerminalTheme::kFontPixelSize),
                           QStringLiteral("-sl"),
                           QString::number(TerminalEmulator::kDefaultScrollbackLines),
                           QStringLiteral("-e"),
                           QStringLiteral("ssh"),
                           QStringLiteral("-tt"),
                           QStringLiteral("-p"),
                           QString::number(sshd.port()),
                           QStringLiteral("-i"),
                           sshd.clientKeyFile(),
                           QStringLiteral("-o"),
                           QStringLiteral("StrictHostKeyChecking=no"),
                           QStringLiteral("-o"),
                           QStringLiteral("UserKnownHostsFile=/dev/null"),
                           QStringLiteral("-o"),
                           QStringLiteral("BatchMode=yes"),
                           QStringLiteral("-o"),
                           QStringLiteral("LogLevel=ERROR"),
                           QStringLiteral("-E"),
                           keys.filePath(QStringLiteral("ssh.log")),
                           sshd.user() + u'@' + sshd.host(),
                           command};
    };

    std::vector<double> xtermSeconds;
    std::vector<double> ourSeconds;
    double stallMs = 0;
    qint64 rssFull = 0;
    for (int run = 1; run <= kRuns; ++run) {
        const QString startTitle = QStringLiteral("xterm-start-%1").arg(run);
        const QString endTitle = QStringLiteral("xterm-end-%1").arg(run);
        const XtermTitleTiming xterm = timeXtermTitles(
            display.name(), xtermArguments(titledCommand(startTitle, endTitle)), startTitle, endTitle, kRunLimitMs);
        if (xterm.seconds < 0) {
            QFile log(keys.filePath(QStringLiteral("ssh.log")));
            log.open(QIODevice::ReadOnly);
            std::fprintf(stderr, "bench_terminal: %s %s\n", qPrintable(xterm.error), log.readAll().constData());
            return 1;
        }
        const OurRun ours = runOurs(session, *view, clock, run, run == 1 ? &rssFull : nullptr);
        if (ours.seconds < 0) {
            std::fprintf(stderr, "bench_terminal: our terminal did not show the end of run %d\n", run);
            return 1;
        }
        if (!screenText(terminal).contains(QString::number(kLines))) {
            std::fprintf(stderr, "bench_terminal: the last line is not on our screen after run %d\n", run);
            return 1;
        }
        std::printf("run %d: xterm %.2f s, our terminal %.2f s\n", run, xterm.seconds, ours.seconds);
        xtermSeconds.push_back(xterm.seconds);
        ourSeconds.push_back(ours.seconds);
        stallMs = std::max(stallMs, ours.stallMs);
    }
    const qint64 rssEnd = residentBytes();

    std::printf("`seq 1 %d` over the private sshd in a %dx%d-cell window, %s %d px, to the last line on screen\n",
                kLines, view->columns(), view->rows(), qPrintable(family), TerminalTheme::kFontPixelSize);
    std::printf("xterm with ssh -tt: %.2f s (median of %d)\n", median(xtermSeconds), kRuns);
    std::printf("our terminal: %.2f s (median of %d)\n", median(ourSeconds), kRuns);
    std::printf("RSS growth after the scroll-back filled: %.1f MiB (limit: flat)\n", (rssEnd - rssFull) / 1048576.0);
    std::printf("longest UI stall during the bursts / 16.7 ms frame: %.2f (bar <= 2)\n", stallMs / kFrameMs);
    std::printf("xterm time / our terminal's time (bar >= 1.0): %.3f\n", median(xtermSeconds) / median(ourSeconds));
    session.dispose();
    return 0;
}
