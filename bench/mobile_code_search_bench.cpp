// Searching a 20,000-file project from the phone's Code section at 390 by 844: from the
// last keystroke in the search field to the first frame that shows the results, against
// the section's 360 ms pause plus the same search run alone on the same workspace in the
// same run. Runs alternate and medians are compared; the bar is 1.1: the section adds at
// most a tenth to the pause and the device's own search. The project holds hits inside
// .git, node_modules and build as well, which the search leaves out. The workspace is on a
// private sshd. Needs root (the sshd fixture creates a throwaway user).

#include "bench_median.h"
#include "mobile_code_bench_scene.h"

#include "fixtures/sshd/sshd_fixture.h"
#include "support/await_task.h"
#include "support/coro_test_support.h"
#include "support/sshd_workbench_login.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFiles = 20000;
constexpr int kRuns = 5;

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

} // namespace

int main(int argc, char **argv)
{
    if (geteuid() != 0) {
        std::printf("bench_mobile_code_search: needs root for its private sshd user; skipped\n");
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    SshdFixture sshd;
    if (!sshd.start()) {
        std::fprintf(stderr, "bench_mobile_code_search: %s\n", qPrintable(sshd.error()));
        return 1;
    }
    const QString root = sshd.home() + QStringLiteral("/project");
    // 20,000 files in 200 folders; one in 500 holds the word searched for, and the folders
    // the search leaves out hold it in every file.
    for (int i = 0; i < kFiles; ++i) {
        const QString folder = i < 600 ? QStringList{QStringLiteral(".git"), QStringLiteral("node_modules"),
                                                     QStringLiteral("build")}.at(i % 3)
                                       : QStringLiteral("src/part%1").arg(i % 200);
        const QByteArray body = QByteArray("def handler_%1():\n    return %1\n").replace("%1", QByteArray::number(i)) +
                                (i < 600 || i % 500 == 0 ? "    # servo_calibration\n" : "");
        write(root + u'/' + folder + QStringLiteral("/file %1.py").arg(i), body);
    }
    QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), sshd.user(), root});

    QTemporaryDir store;
    const WorkbenchDeviceLogin login = sshdWorkbenchLogin(sshd, store.filePath(QStringLiteral("known_hosts.json")));
    CodeWorkspaceSession::Options options;
    options.storePath = store.filePath(QStringLiteral("prefs.json"));
    CodeWorkspaceSession session(login, QStringLiteral("bench"), options);
    awaitTask(session.start(), 60000);
    awaitTask(session.openRoot(root), 60000);

    MobileCodeBenchScene scene(session);
    if (!scene.error().isEmpty()) {
        std::fprintf(stderr, "bench_mobile_code_search: %s\n", qPrintable(scene.error()));
        return 1;
    }
    QQuickWindow &window = scene.window;
    MobileCodePanelController *controller = scene.controller();
    spinUntil([&] { return controller->stage() == QStringLiteral("ready"); }, 20000);
    controller->toggleSearch();
    QQuickItem *field = nullptr;
    if (!spinUntil([&] { return (field = scene.shown(QStringLiteral("mobile-code-search-field"))); },
                   20000)) {
        std::fprintf(stderr, "bench_mobile_code_search: no search field\n");
        return 1;
    }
    int frames = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { ++frames; });

    const QString query = QStringLiteral("servo_calibration");
    std::vector<double> panelMs;
    std::vector<double> aloneMs;
    int hits = 0;
    for (int run = 0; run < kRuns; ++run) {
        controller->clearSearch();
        spinUntil([&] { return scene.shown(QStringLiteral("mobile-code-tree")) != nullptr; }, 5000);
        QTest::qWait(100);
        field->forceActiveFocus();
        for (const QChar c : query.chopped(1))
            QTest::keyClick(&window, c.toLatin1());
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(&window, query.back().toLatin1());
        bool shown = false;
        int drawnAt = -1;
        spinUntil([&] {
            if (!shown && !session.searching() && scene.shown(QStringLiteral("mobile-code-search-match-0"))) {
                shown = true;
                drawnAt = frames;
            }
            return shown && frames > drawnAt;
        }, 120000);
        if (!shown) {
            std::fprintf(stderr, "bench_mobile_code_search: run %d showed no results\n", run);
            return 1;
        }
        panelMs.push_back(clock.nsecsElapsed() / 1e6);
        hits = int(session.searchResults().size());

        QElapsedTimer alone;
        alone.start();
        awaitTask(session.search(query), 120000);
        aloneMs.push_back(alone.nsecsElapsed() / 1e6);
        std::printf("run %d: section %.0f ms, search alone %.0f ms, %d results\n", run, panelMs.back(), aloneMs.back(),
                    hits);
    }
    const double ours = median(panelMs);
    const double reference = MobileCodePanelController::kSearchDebounceMs + median(aloneMs);
    std::printf("%d files: last keystroke to results drawn %.0f ms; 360 ms + the search alone %.0f ms\n", kFiles, ours,
                reference);
    std::printf("section / (360 ms + search alone): %.2f (bar <= 1.10)\n", ours / reference);
    scene.close();
    session.dispose();
    return hits > 0 ? 0 : 1;
}
