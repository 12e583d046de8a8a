// The agent panel's side rail with three open cards, each the conversation card over
// 500 conversations, in a fixed 900 x 760 window: a divider dragged up and down in 2 px
// steps, one step a frame, then cards dragged past each other and dropped, each drop
// gliding into place over the 180 ms motion. For every frame, the UI thread's own time
// (its CPU time) spent since the previous frame ended, which is the application's share
// of that frame, leaving out the render thread and the wait for the display; the p99 of
// those against a 16.7 ms frame (bar: 0.5).
#include "bench_ui_frame_times.h"

#include "agent/panel/agent_conversation_list_controller.h"
#include "agent/panel/agent_panel_controller.h"
#include "agent/panel/agent_rail_state.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <qcoro/qcorotask.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <vector>

namespace {

using namespace bench_ui_frame_times;

constexpr int kConversations = 500;
constexpr int kDividerSteps = 240;
constexpr int kDrops = 12;

QList<AgentConversationSummary> conversations()
{
    QList<AgentConversationSummary> rows;
    const qint64 start = 1'700'000'000LL * 1'000'000;
    for (int i = 0; i < kConversations; ++i) {
        AgentConversationSummary row;
        row.id = QStringLiteral("c%1").arg(i);
        row.title = QStringLiteral("检查 node_%1 的发布频率").arg(i);
        row.preview = QStringLiteral("odometry 话题以 10 Hz 发布");
        row.workingDirectory = QStringLiteral("/home/orvex/ros2_ws");
        row.updatedAt = AgentDateTime::fromMicrosecondsSinceEpoch(start - qint64(i) * 3'600'000'000LL);
        rows << row;
    }
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    AgentPanelController panel;
    AgentConversationDirectory directory;
    directory.currentId = QStringLiteral("c0");
    directory.listSummaries = []() -> QCoro::Task<QList<AgentConversationSummary>> { co_return conversations(); };
    panel.conversations()->setDirectory(directory);
    QCoro::waitFor(panel.conversations()->load());
    if (panel.conversations()->summaries().size() != kConversations) {
        std::fprintf(stderr, "bench_agent_rail_drag: the card holds %lld rows\n",
                     qlonglong(panel.conversations()->summaries().size()));
        return 1;
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport OrvexDeck\nWindow {\n"
                      "  id: window; width: 900; height: 760; visible: true; color: OrvexTheme.palette.canvas\n"
                      "  property AgentConversationListController list: null\n"
                      "  property alias rail: rail\n"
                      "  Component { id: card; AgentConversationCard { controller: window.list } }\n"
                      "  AgentPanelRail { id: rail; x: 600; y: 4; width: 288; height: 744\n"
                      "    entries: [{ id: 'firmware', open: true }, { id: 'conversation', open: true },\n"
                      "              { id: 'workspace', open: true }]\n"
                      "    cards: ({ firmware: card, conversation: card, workspace: card })\n"
                      "    onReorder: order => entries = order.map(id => ({ id: id, open: true })) } }",
                      QUrl(QStringLiteral("qrc:/bench.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(
        component.createWithInitialProperties({{QStringLiteral("list"), QVariant::fromValue<QObject *>(panel.conversations())}})));
    if (!window) {
        std::fprintf(stderr, "window failed: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    if (!QTest::qWaitForWindowExposed(window.get()))
        return 1;
    auto *rail = window->property("rail").value<QQuickItem *>();
    auto *layout = rail->property("layout").value<AgentRailState *>();
    QTest::qWait(500);

    // Every frame's UI-thread time since the previous frame, read where the frame ends
    // (the render thread, or this one with the basic loop).
    clockid_t uiClock{};
    pthread_getcpuclockid(pthread_self(), &uiClock);
    std::mutex lock;
    bool measuring = false;
    double lastCpu = 0;
    QElapsedTimer wallClock;
    double lastWall = 0;
    std::vector<double> uiThread;
    std::vector<double> wall;
    int frames = 0;
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, window.get(), [&] {
        std::lock_guard guard(lock);
        ++frames;
        const double cpu = cpuMs(uiClock);
        const double now = wallClock.nsecsElapsed() / 1e6;
        if (measuring) {
            uiThread.push_back(cpu - lastCpu);
            wall.push_back(now - lastWall);
        }
        lastCpu = cpu;
        lastWall = now;
    }, Qt::DirectConnection);
    const auto nextFrame = [&] {
        int seen = 0;
        {
            std::lock_guard guard(lock);
            seen = frames;
        }
        window->update();
        QTest::qWaitFor([&] {
            std::lock_guard guard(lock);
            return frames > seen;
        }, 1000);
    };

    wallClock.start();
    nextFrame();
    {
        std::lock_guard guard(lock);
        measuring = true;
    }
    // The divider between the second and third cards, down and back up.
    QMetaObject::invokeMethod(layout, "startDivider", Q_ARG(QString, QStringLiteral("workspace")));
    for (int step = 0; step < kDividerSteps; ++step) {
        const double delta = step < kDividerSteps / 2 ? 2 : -2;
        QMetaObject::invokeMethod(layout, "updateDivider", Q_ARG(QString, QStringLiteral("conversation")),
                                  Q_ARG(QString, QStringLiteral("workspace")), Q_ARG(double, delta));
        nextFrame();
    }
    QMetaObject::invokeMethod(layout, "endDivider");
    const std::size_t dividerFrames = uiThread.size();

    // The top card dragged down past the next one and dropped 40 px off its slot; it
    // and the card it passed glide into place.
    for (int drop = 0; drop < kDrops; ++drop) {
        const QString top = rail->property("entries").toList().first().toMap().value(QStringLiteral("id")).toString();
        QMetaObject::invokeMethod(layout, "startReorder", Q_ARG(QString, top));
        for (int step = 0; step < 30; ++step) {
            QMetaObject::invokeMethod(layout, "updateReorder", Q_ARG(QString, top), Q_ARG(double, 10.0));
            nextFrame();
        }
        QMetaObject::invokeMethod(layout, "endReorder", Q_ARG(QString, top));
        QElapsedTimer glide;
        glide.start();
        while (glide.elapsed() < 260)
            nextFrame();
    }
    {
        std::lock_guard guard(lock);
        measuring = false;
    }
    if (uiThread.size() < std::size_t(kDividerSteps)) {
        std::fprintf(stderr, "bench_agent_rail_drag: only %zu frames measured\n", uiThread.size());
        return 1;
    }
    std::printf("rail: three open cards of %d conversations each, 288 x 744\n", kConversations);
    std::printf("frames: %zu during the divider drag, %zu while cards were dragged and glided (%d drops)\n",
                dividerFrames, uiThread.size() - dividerFrames, kDrops);
    printFrameTimes("frame", uiThread, wall, "0.5");
    return 0;
}
