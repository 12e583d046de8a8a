// The LeRobot ports step while a task floods its log: a child writes 20,000 training log
// lines a second for 10 s (each a progress marker the tracker reads) and the screen's task
// execution streams them into the log, the progress and the status line, with the step
// and its expanded log panel (every line of the task kept scrollable) in a fixed-size
// 1200x900 window. Prints the application's own
// CPU time (all its threads: the output pump, the event loop, the render thread) per
// 16.7 ms of wall time as a ratio to the 16.7 ms frame (bar <= 1): above 1 the screen
// could not keep up with its frames on one processor.
#include "process_cpu_time.h"

#include "device_tools/serial/lib_serial_device_service.h"
#include "lerobot/experience/lerobot_experience_state.h"
#include "lerobot/profile/file_lerobot_profile_store.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

#include <cstdio>

namespace {

constexpr int kLinesPerSecond = 20000;
constexpr int kSeconds = 10;

// Training log lines at a steady rate, written as they fall due.
const char *const kPacedLog = R"PY(import sys, time
rate, seconds = int(sys.argv[1]), float(sys.argv[2])
start, written = time.monotonic(), 0
while True:
    elapsed = time.monotonic() - start
    if elapsed >= seconds:
        break
    due = int(elapsed * rate)
    if written < due:
        sys.stdout.write("".join(f"INFO step:{i} smpl:{i * 8} ep:1 epch:0.01 loss:0.{i % 1000000:06d} grdn:1.0 "
                                 f"lr:1.0e-05 updt_s:0.010 data_s:0.001\n" for i in range(written, due)))
        sys.stdout.flush()
        written = due
    else:
        time.sleep(0.002)
)PY";

const char *const kScene = R"(
import QtQuick
import OrvexDeck
Rectangle {
    width: 1200
    height: 900
    color: OrvexTheme.palette.canvas
    LeRobotPortsStep {
        objectName: "bench-ports-step"
        anchors.fill: parent
        view: benchState.portsStep
        task: benchState.task
    }
}
)";

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    LeRobotExperienceServices services;
    services.runtimePaths = LeRobotRuntimePaths::fromRuntimeRoot(QDir(dir.path()).filePath(QStringLiteral("runtime")));
    services.workspacePaths = LeRobotWorkspacePaths(QDir(dir.path()).filePath(QStringLiteral("workspace")));
    const QString profile = QDir(dir.path()).filePath(QStringLiteral("profile.json"));
    services.profileStore = std::make_shared<FileLeRobotProfileStore>([profile] { return profile; });
    RuntimeDownloadServiceOptions options;
    options.manifestUrl = QUrl(QStringLiteral("https://127.0.0.1:9/orvexdeck/runtimes/manifest.json"));
    const QString bundle = QDir(dir.path()).filePath(QStringLiteral("bundle"));
    QDir().mkpath(bundle);
    options.bundleDirectory = [bundle] { return bundle; };
    services.downloader = std::make_shared<RuntimeDownloadService>(options);
    LeRobotExperienceSetup setup(services);
    LeRobotExperienceState state;
    state.setSetup(&setup);
    state.start();

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.rootContext()->setContextProperty(QStringLiteral("benchState"), &state);
    QQmlComponent component(&engine);
    component.setData(kScene, QUrl(QStringLiteral("qrc:/bench/LeRobotTaskLogBench.qml")));
    std::unique_ptr<QQuickItem> scene(qobject_cast<QQuickItem *>(component.create()));
    if (!scene) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    QQuickWindow window;
    window.resize(1200, 900);
    window.setMinimumSize(window.size());
    window.setMaximumSize(window.size());
    scene->setParentItem(window.contentItem());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    // The log panel open and in view, as a person watching the task would have it.
    auto *step = scene->findChild<QQuickItem *>(QStringLiteral("bench-ports-step"));
    auto *log = scene->findChild<QQuickItem *>(QStringLiteral("lerobot-ports-log"));
    if (!step || !log)
        return 1;
    log->setProperty("expanded", true);
    QTest::qWait(500);

    const LeRobotCommandSpec spec{QStringLiteral("policy.train"),
                                  QStringLiteral("训练 ACT 策略"),
                                  QStringLiteral("/usr/bin/python3"),
                                  {QStringLiteral("-c"), QString::fromUtf8(kPacedLog), QString::number(kLinesPerSecond),
                                   QString::number(kSeconds), QStringLiteral("--steps=%1").arg(kLinesPerSecond * kSeconds)},
                                  std::nullopt,
                                  {}};
    int swapped = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { ++swapped; });
    // Nothing moves on the step before the task: it draws no frames of its own.
    QTest::qWait(2000);
    std::printf("before the task: %d frames in 2 s\n", swapped);
    swapped = 0;
    // Keeps the log panel's end in view as the step grows.
    QObject::connect(state.task()->shownLog(), &QAbstractItemModel::rowsInserted, step, [step] {
        step->setProperty("contentY",
                          std::max(0.0, step->property("contentHeight").toDouble() - step->height()));
    });
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = processCpuMs();
    auto running = state.task()->run(spec);
    const std::optional<LeRobotCommandResult> result = QCoro::waitFor(std::move(running));
    const double cpuMs = processCpuMs() - cpuBefore;
    const double wallMs = wall.nsecsElapsed() / 1e6;
    if (!result || result->exitCode != 0) {
        std::fprintf(stderr, "the task did not finish: %s\n", qPrintable(state.statusMessage()));
        return 1;
    }
    const qsizetype lines = result->standardOutputUtf8.count('\n');
    const double perFrameMs = cpuMs / (wallMs / (1000.0 / 60));
    std::printf("%lld log lines in %.1f s (%.0f a second), %d frames swapped; last status: %s\n",
                static_cast<long long>(lines), wallMs / 1000, lines / (wallMs / 1000), swapped,
                qPrintable(state.statusMessage()));
    std::printf("application CPU %.0f ms: %.2f ms per 16.7 ms frame\n", cpuMs, perFrameMs);
    std::printf("application share of a frame / 16.7 ms: %.3f\n", perFrameMs / (1000.0 / 60));
    // The last lines reach the panel with the next announcement, after the measurement.
    QTest::qWait(300);
    std::printf("log rows the panel can scroll through: %d\n", state.task()->shownLog()->rowCount());
    state.dispose();
    return 0;
}
