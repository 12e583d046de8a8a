// The board agent's workspace card over a 20,000-file project served by the stand-in build
// service, in a fixed 1100 x 720 window: the card opened (the listing read and its tree
// built), the deepest folder opened level by level, and a 120,000-character source file
// previewed with highlighting. The UI thread's longest stall meanwhile (the longest gap
// between the ticks of a 1 ms timer on its event loop) is printed; under Xvfb it mostly
// waits there for Mesa's software renderer, so the bar (1.0) is on the application's own
// share: the most CPU time the UI thread spent in any one gap, against one 16.7 ms frame.
// The stand-in service answers from a thread of its own, as the real one answers from
// another machine: the stall measured is the product's alone.
#include "agent/panel/agent_embedded_surface.h"
#include "agent/panel/agent_panel_controller.h"
#include "agent/panel/agent_workspace_preview.h"
#include "agent/panel/agent_workspace_tree.h"
#include "agent/panel/agent_workspace_tree_model.h"
#include "fixtures/build_service/fake_build_service.h"
#include "support/await_task.h"
#include "support/coro_test_support.h"
#include "ui_thread_pulse.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int kFiles = 20000;
constexpr int kPreviewChars = 120000;
const QString kDeepest = QStringLiteral("components/driver/esp32/include/hal/soc/gpio/v2");

QQuickItem *named(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = named(child, name))
            return found;
    return nullptr;
}

// Waits run the event loop, checking every few milliseconds: QTest's waits sleep the
// thread between passes, which the pulse would count as stalls of the product's.
bool waitUntil(const std::function<bool()> &done, int limitMs = 60000)
{
    return pollUntil(done, limitMs, 4);
}

void waitFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// 20,000 files: 40 components of 25 folders of 19 files, the rest down one deep path.
QList<std::pair<QString, qint64>> projectFiles()
{
    QList<std::pair<QString, qint64>> files;
    for (int component = 0; component < 40 && files.size() < kFiles; ++component)
        for (int folder = 0; folder < 25; ++folder)
            for (int file = 0; file < 19; ++file)
                files.append({QStringLiteral("components/c%1/src%2/unit_%3.c").arg(component).arg(folder).arg(file),
                              1200 + file * 37});
    for (int file = 0; files.size() < kFiles; ++file)
        files.append({kDeepest + QStringLiteral("/gpio_%1.h").arg(file), 800 + file});
    return files;
}

QString previewSource()
{
    QString text;
    for (int line = 0; text.size() < kPreviewChars; ++line)
        text += QStringLiteral("static int gpio_%1(int pin) { return pin * %1 + 3; } // 设置引脚\n").arg(line);
    text.truncate(kPreviewChars);
    return text;
}

// The stand-in service made, scripted, serving and gone on a thread of its own.
class ServiceThread {
public:
    explicit ServiceThread(const std::function<void(FakeBuildService &)> &script)
    {
        thread_.start();
        context_.moveToThread(&thread_);
        onThread([&] {
            service_ = std::make_unique<FakeBuildService>();
            script(*service_);
            baseUrl_ = service_->baseUrl();
        });
    }
    ~ServiceThread()
    {
        onThread([this] { service_.reset(); });
        thread_.quit();
        thread_.wait();
    }

    QUrl baseUrl() const { return baseUrl_; }

private:
    void onThread(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(&context_, work, Qt::BlockingQueuedConnection);
    }

    QThread thread_;
    QObject context_;
    std::unique_ptr<FakeBuildService> service_;
    QUrl baseUrl_;
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", QDir(home.path()).canonicalPath().toUtf8());

    const QList<std::pair<QString, qint64>> files = projectFiles();
    ServiceThread service([&files](FakeBuildService &fake) {
        fake.setFiles(files);
        fake.setFileContent(previewSource());
    });

    const AgentEmbeddedWorkspace mirror = awaitTask(openCloudMirror(QStringLiteral("p1"), QStringLiteral("s1")));
    AgentEmbeddedSurfaceHolder holder;
    holder.show(AgentEmbeddedSurfaceInputs{
        .board = QStringLiteral("ESP32"),
        .cloud = AgentCloudBuildSession{service.baseUrl(), QStringLiteral("s1"), QStringLiteral("tok")},
        .conversationDirectory = {},
        .conversationKey = QStringLiteral("embedded:p1:s1"),
        .onTitleChanged = {},
        .onDiscard = {},
        .onFlashBuild = [](QList<AgentBuildArtifact>) -> QCoro::Task<QString> { co_return QString(); },
        .onNewConversation = {},
        .onShareFirmware = {},
        .workspace = mirror,
    });

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport OrvexDeck\nWindow {\n"
                      "  width: 1100; height: 720; visible: true; color: OrvexTheme.palette.canvas\n"
                      "  property alias view: view\n"
                      "  AgentEmbeddedSurfaceView { id: view; anchors.fill: parent } }",
                      QUrl(QStringLiteral("qrc:/bench.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window) {
        std::fprintf(stderr, "window failed: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    auto *view = window->property("view").value<QQuickItem *>();
    view->setProperty("surface", QVariant::fromValue<QObject *>(holder.surface()));
    if (!QTest::qWaitForWindowExposed(window.get()))
        return 1;
    QQuickItem *panelItem = nullptr;
    if (!waitUntil([&] { return (panelItem = named(window->contentItem(), QStringLiteral("agent-panel"))) != nullptr; }))
        return 1;
    auto *panel = panelItem->property("controller").value<AgentPanelController *>();
    waitFor(800);
    // The same pulse with the surface shown and nothing asked of it: what the machine
    // itself costs.
    UiThreadPulse idle;
    idle.startMeasuring();
    waitFor(1000);
    idle.stopMeasuring();

    // One pulse for the whole run, one for each step.
    UiThreadPulse pulse;
    UiThreadPulse step;
    QElapsedTimer wall;
    wall.start();
    pulse.startMeasuring();
    step.startMeasuring();

    // Open the card: the listing arrives and the tree is built.
    panel->toggleWorkspacePanel();
    QQuickItem *rows = nullptr;
    if (!waitUntil([&] {
            rows = named(window->contentItem(), QStringLiteral("agent-workspace-rows"));
            return rows && rows->isVisible() && rows->property("count").toInt() > 0;
        })) {
        std::fprintf(stderr, "bench_agent_workspace_tree: the tree never showed\n");
        return 1;
    }
    const double listedMs = wall.nsecsElapsed() / 1e6;
    step.stopMeasuring();
    const std::pair<double, double> listingStall{step.longestGapMs(), step.longestGapCpuMs()};
    auto *tree = qobject_cast<AgentWorkspaceTreeModel *>(rows->property("model").value<QObject *>());
    // Down the deepest path, one level a frame.
    UiThreadPulse expandStep;
    expandStep.startMeasuring();
    QString path;
    QSet<QString> opened;
    for (const QString &segment : kDeepest.split(QLatin1Char('/'))) {
        path = path.isEmpty() ? segment : path + QLatin1Char('/') + segment;
        tree->toggle(path);
        opened.insert(path);
        waitFor(20);
    }
    // Until the opened folders' rows have all entered.
    QList<AgentWorkspaceFile> listing;
    for (const auto &[file, size] : files)
        listing.append(AgentWorkspaceFile{file, size});
    const int allRows = int(agentWorkspaceTreeRows(listing, opened).size());
    if (!waitUntil([&] { return rows->property("count").toInt() == allRows; })) {
        std::fprintf(stderr, "bench_agent_workspace_tree: the opened folders' rows never all showed\n");
        return 1;
    }
    const int shownRows = rows->property("count").toInt();
    expandStep.stopMeasuring();
    // The preview of one of its files.
    UiThreadPulse previewStep;
    previewStep.startMeasuring();
    QQuickItem *card = named(window->contentItem(), QStringLiteral("agent-workspace-panel"));
    QMetaObject::invokeMethod(card, "openPreview", Q_ARG(QVariant, kDeepest + QStringLiteral("/gpio_0.h")),
                              Q_ARG(QVariant, QStringLiteral("117 KB")));
    QQuickItem *lines = nullptr;
    const int allLines = int(previewSource().count(QLatin1Char('\n'))) + 1;
    if (!waitUntil([&] {
            lines = named(window->contentItem(), QStringLiteral("agent-workspace-preview-content"));
            return lines && lines->isVisible() && lines->property("count").toInt() == allLines;
        })) {
        std::fprintf(stderr, "bench_agent_workspace_tree: the preview's lines never all showed\n");
        return 1;
    }
    waitFor(400);
    previewStep.stopMeasuring();
    pulse.stopMeasuring();

    const double stall = pulse.longestGapMs();
    std::printf("project: %d files; tree shown after %.0f ms; %d rows with the deepest folder open\n", int(files.size()),
                listedMs, shownRows);
    std::printf("preview: %d characters in %d lines\n", kPreviewChars, lines->property("count").toInt());
    std::printf("longest stall (UI thread's CPU time in it): opening the card %.2f ms (%.2f), opening the folders "
                "%.2f ms (%.2f), the preview %.2f ms (%.2f)\n",
                listingStall.first, listingStall.second, expandStep.longestGapMs(), expandStep.longestGapCpuMs(),
                previewStep.longestGapMs(), previewStep.longestGapCpuMs());
    std::printf("idle surface's longest gap: %.2f ms (CPU %.2f ms)\n", idle.longestGapMs(), idle.longestGapCpuMs());
    std::printf("UI thread's longest stall: %.2f ms (%.2f of a frame, waits for the renderer included)\n", stall,
                stall / (1000.0 / 60.0));
    std::printf("UI thread's busiest gap: %.2f ms of its own CPU time\n", pulse.busiestGapCpuMs());
    std::printf("application's own share of its worst frame / 16.7 ms frame: %.2f (bar 1.0)\n",
                pulse.busiestGapCpuMs() / (1000.0 / 60.0));
    return 0;
}
