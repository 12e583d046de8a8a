// A reply streaming into the agent timeline: 60 KB of Markdown (40 fenced code blocks,
// two tables) arriving in 20-character deltas into a live group, in a fixed 900 x 760
// window. For each delta, the UI thread's own time (its CPU time) from handing the
// timeline the grown message to the end of the frame that shows it, which leaves out
// the render thread and the wait for the display; the p99 of those against a 16.7 ms
// frame (bar: 1.0). The wall time until the frame is printed beside it.
#include "agent_bench_reply.h"
#include "bench_median.h"
#include "bench_ui_frame_times.h"

#include "agent/timeline/agent_chat_message.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using namespace bench_ui_frame_times;

QVariantMap message(const QString &id, AgentMessageRole role, int second, const QString &content)
{
    AgentChatMessage m;
    m.id = id;
    m.role = role;
    m.content = content;
    m.createdAt = AgentDateTime::fromMicrosecondsSinceEpoch((1'700'000'000LL + second) * 1'000'000);
    return agentChatMessageValue(m);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport OrvexDeck\nWindow { width: 900; height: 760; visible: true\n"
                      "  property alias timeline: timeline\n"
                      "  color: OrvexTheme.palette.canvas\n"
                      "  AgentTimeline { id: timeline; anchors.fill: parent } }",
                      QUrl(QStringLiteral("qrc:/bench.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window) {
        std::fprintf(stderr, "window failed: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    if (!QTest::qWaitForWindowExposed(window.get()))
        return 1;
    QObject *model = window->property("timeline").value<QQuickItem *>()->property("model").value<QObject *>();

    const QString full = agent_bench_reply::markdownReply();
    const QVariantMap prompt = message(QStringLiteral("u"), AgentMessageRole::user, 0, QStringLiteral("搭建工作区"));
    const QVariantMap thinking = message(QStringLiteral("r"), AgentMessageRole::reasoning, 1, QStringLiteral("**Planning the build**"));
    bool frame = false;
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, [&frame] { frame = true; });
    std::vector<double> uiThread;
    std::vector<double> wall;
    for (qsizetype end = 20; end < full.size() + 20; end += 20) {
        const QVariantList messages{prompt, thinking,
                                    message(QStringLiteral("a"), AgentMessageRole::assistant, 2, full.left(end))};
        frame = false;
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = threadCpuMs();
        QMetaObject::invokeMethod(model, "showMessages", Q_ARG(QVariantList, messages), Q_ARG(bool, true),
                                  Q_ARG(QString, QString()), Q_ARG(QString, QString()));
        window->update();
        while (!frame)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        uiThread.push_back(threadCpuMs() - cpuStart);
        wall.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("reply: %lld bytes in %zu deltas of 20 characters\n", qlonglong(full.toUtf8().size()), uiThread.size());
    printFrameTimes("delta", uiThread, wall, "1.0");
    return 0;
}
