// Typing into a 1 MiB document in the phone's Code section at 390 by 844: the time from
// each keystroke to the next frame presented, over 300 keystrokes at the end of the
// text, with the section over a code workspace on a private sshd. The 99th percentile is
// compared with one frame of a 60 Hz display (16.7 ms); the bar is 1: a keystroke shows
// within the frame it falls in. The median is printed as well.
// Needs root (the sshd fixture creates a throwaway user).

#include "mobile_code_bench_scene.h"

#include "fixtures/sshd/sshd_fixture.h"
#include "support/await_task.h"
#include "support/coro_test_support.h"
#include "support/sshd_workbench_login.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kKeystrokes = 300;
// 1000 / 60 gives about 16.67 ms, the divisor of the ratio printed last.
constexpr double kFrameMs = 1000.0 / 60.0;

} // namespace

int main(int argc, char **argv)
{
    // Returns 0, so a run without root counts as skipped and not as failed.
    if (geteuid() != 0) {
        std::printf("bench_mobile_code_typing: needs root for its private sshd user; skipped\n");
        return 0;
    }
    // Has to come before the QGuiApplication is made, which picks its platform plugin from this
    // variable; a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    SshdFixture sshd;
    if (!sshd.start()) {
        std::fprintf(stderr, "bench_mobile_code_typing: %s\n", qPrintable(sshd.error()));
        return 1;
    }
    const QString root = sshd.home() + QStringLiteral("/typing");
    QDir().mkpath(root);
    {
        // The inner scope closes the file, which flushes its buffered bytes before the workspace
        // reads it. The text is plain ASCII, 16,384 x 64 = 1,048,576 bytes, so its size in
        // characters is the same number the checks below compare with.
        QFile file(root + QStringLiteral("/big.py"));
        file.open(QIODevice::WriteOnly);
        // 16,384 lines of 64 characters.
        file.write(QByteArray("value = compute(value) + 1  # ").leftJustified(63, '.').append('\n').repeated(16384));
    }
    sshd.giveToUser(root);
    sshd.giveToUser(root + QStringLiteral("/big.py"));

    // Declared before the session, so the folder with its preferences file outlives the session on
    // every return.
    QTemporaryDir store;
    const WorkbenchDeviceLogin login = sshdWorkbenchLogin(sshd, store.filePath(QStringLiteral("known_hosts.json")));
    CodeWorkspaceSession::Options options;
    options.storePath = store.filePath(QStringLiteral("prefs.json"));
    CodeWorkspaceSession session(login, QStringLiteral("bench"), options);
    // Keeps automatic saves from running among the timed keystrokes.
    session.setAutoSave(false);
    awaitTask(session.start(), 60000);
    awaitTask(session.openRoot(root), 60000);

    MobileCodeBenchScene scene(session);
    if (!scene.error().isEmpty()) {
        std::fprintf(stderr, "bench_mobile_code_typing: %s\n", qPrintable(scene.error()));
        return 1;
    }
    QQuickWindow &window = scene.window;
    MobileCodePanelController *controller = scene.controller();
    spinUntil([&] { return session.visibleEntry(root + QStringLiteral("/big.py")).has_value(); }, 20000);
    awaitTask(controller->openEntryNow(*session.visibleEntry(root + QStringLiteral("/big.py"))), 60000);
    QQuickItem *editor = nullptr;
    // The lambda also stores the item it finds, so editor is set once the wait succeeds. The size
    // check then makes sure the whole text is loaded before typing starts.
    if (!spinUntil([&] { return (editor = scene.shown(QStringLiteral("mobile-code-editor"))) != nullptr; },
                   20000) ||
        editor->property("text").toString().size() != 1048576) {
        std::fprintf(stderr, "bench_mobile_code_typing: the document did not open\n");
        return 1;
    }
    editor->forceActiveFocus();
    // Lets the work of opening and focusing settle before frames are counted.
    QTest::qWait(500);

    int frames = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { ++frames; });
    std::vector<double> latencies;
    std::vector<double> handling;
    for (int i = 0; i < kKeystrokes; ++i) {
        // Read before the key is sent, so a frame presented while the key is being handled also
        // ends the wait.
        const int before = frames;
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(&window, Qt::Key_A);
        // The clock keeps running, so the latency taken below includes this handling time.
        handling.push_back(clock.nsecsElapsed() / 1e6);
        if (!spinUntil([&] { return frames > before; }, 5000)) {
            std::fprintf(stderr, "bench_mobile_code_typing: no frame after keystroke %d\n", i);
            return 1;
        }
        latencies.push_back(clock.nsecsElapsed() / 1e6);
        // Runs the event loop between keys, after the latency has been recorded.
        QTest::qWait(5);
    }
    const QString typed = session.activeDocument() ? session.activeDocument()->content : QString();
    // A new frame alone does not prove that a key changed the text, so the final length must be
    // 1,048,576 + 300 = 1,048,876. Without an active document the string is empty and fails here
    // too.
    if (typed.size() != 1048576 + kKeystrokes) {
        std::fprintf(stderr, "bench_mobile_code_typing: the document holds %lld characters\n", qlonglong(typed.size()));
        return 1;
    }
    std::sort(latencies.begin(), latencies.end());
    std::sort(handling.begin(), handling.end());
    // Needs the sorted order. With 300 samples the index is 297 - 1 = 296, which leaves three
    // slower keystrokes above it.
    const double p99 = latencies[size_t(latencies.size() * 0.99) - 1];
    const double p50 = latencies[latencies.size() / 2];
    std::printf("1 MiB document, %d keystrokes at 390x844: keystroke to presented frame p50 %.2f ms, p99 %.2f ms\n",
                kKeystrokes, p50, p99);
    std::printf("the keystroke's own handling (before the frame): p50 %.2f ms, p99 %.2f ms\n",
                handling[handling.size() / 2], handling[size_t(handling.size() * 0.99) - 1]);
    // The ratio is only printed: missing the bar does not change the exit code.
    std::printf("keystroke p99 / 16.7 ms frame: %.2f (bar <= 1.00)\n", p99 / kFrameMs);
    // The section goes first because it still refers to the session.
    scene.close();
    session.dispose();
    return 0;
}
