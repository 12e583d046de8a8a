// A reply streaming into the agent timeline: 60 KB of Markdown (40 fenced code blocks,
// two tables) arriving in 20-character deltas into a live group, in a fixed 900 x 760
// window. For each delta, the UI thread's time from handing the timeline the grown
// message to the end of the frame that shows it; the p99 of those against a 16.7 ms
// frame (bar: 1.0).
#include "bench_median.h"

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
#include <memory>
#include <vector>

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

QString reply()
{
    QString text = QStringLiteral("# Building the workspace\n\nThe plan, step by step:\n\n");
    const auto table = [](int rows) {
        QString t = QStringLiteral("| Package | Build | Tests | Notes |\n|:--|--:|:-:|:--|\n");
        for (int r = 0; r < rows; ++r)
            t += QStringLiteral("| talker_%1 | %2 s | ok | uses `rclpy` and **launch** files |\n").arg(r).arg(r * 3 + 1);
        return t + u'\n';
    };
    for (int block = 0; block < 40; ++block) {
        if (block == 13 || block == 29)
            text += table(8);
        text += QStringLiteral("Step %1 edits `node_%1.py` so the node publishes on *topic_%1*; see "
                               "[the docs](https://docs.ros.org/) for the QoS settings.\n\n```python\n").arg(block);
        for (int line = 0; line < 12; ++line)
            text += QStringLiteral("    self.publisher_%1 = self.create_publisher(String, 'topic_%1', %2)  # line %2\n")
                        .arg(block).arg(line);
        text += QStringLiteral("```\n\n");
    }
    while (text.toUtf8().size() < 60 * 1024)
        text += QStringLiteral("A closing paragraph that says what was changed and why it matters. ");
    return text;
}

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

    const QString full = reply();
    const QVariantMap prompt = message(QStringLiteral("u"), AgentMessageRole::user, 0, QStringLiteral("搭建工作区"));
    const QVariantMap thinking = message(QStringLiteral("r"), AgentMessageRole::reasoning, 1, QStringLiteral("**Planning the build**"));
    bool frame = false;
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, [&frame] { frame = true; });
    std::vector<double> perDelta;
    for (qsizetype end = 20; end < full.size() + 20; end += 20) {
        const QVariantList messages{prompt, thinking,
                                    message(QStringLiteral("a"), AgentMessageRole::assistant, 2, full.left(end))};
        frame = false;
        QElapsedTimer clock;
        clock.start();
        QMetaObject::invokeMethod(model, "showMessages", Q_ARG(QVariantList, messages), Q_ARG(bool, true),
                                  Q_ARG(QString, QString()), Q_ARG(QString, QString()));
        window->update();
        while (!frame)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        perDelta.push_back(clock.nsecsElapsed() / 1e6);
    }
    const std::size_t deltas = perDelta.size();
    std::sort(perDelta.begin(), perDelta.end());
    const double p50 = perDelta[deltas / 2];
    const double p99 = perDelta[std::min(deltas - 1, deltas * 99 / 100)];
    std::printf("reply: %lld bytes in %zu deltas of 20 characters\n", qlonglong(full.toUtf8().size()), deltas);
    std::printf("UI thread per delta until its frame: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", p50, p99, perDelta.back());
    std::printf("ratio (p99 / 16.7 ms frame, bar <= 1.0): %.3f\n", p99 / kFrameMs);
    return 0;
}
