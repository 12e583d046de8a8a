// The agent panel over a long conversation while a reply streams: a robot's chat session
// (a private sshd, the fake model service) whose stored conversation holds 2,000
// messages, shown by the whole panel in a fixed 900 x 760 window with the find bar open
// on a word that matches hundreds of them, while the model streams the timeline
// benchmark's 60 KB reply in 20-byte deltas. For each notification of the session, the UI thread's own time
// (its CPU time) from the notification to the end of the frame that shows it, which
// leaves out the render thread and the wait for the display; the p99 of those against a
// 16.7 ms frame (bar: 1.0). The wall time until the frame is printed beside it.
// Needs root (the sshd fixture creates a throwaway user).
#include "agent_bench_model.h"
#include "agent_bench_reply.h"
#include "bench_ui_frame_times.h"
#include "sshd_bench_login.h"

#include "agent/panel/agent_panel_controller.h"
#include "agent/session/agent_chat_session.h"
#include "agent/stores/agent_conversation_snapshot.h"
#include "agent/stores/agent_conversation_store.h"
#include "fixtures/sshd/sshd_fixture.h"
#include "ui/text/orvex_text_editing_controller.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace bench_ui_frame_times;
using Json = nlohmann::ordered_json;
using agent_bench_model::chunk;

constexpr int kStoredMessages = 2000;
constexpr std::size_t kDeltaBytes = 20;

// A thousand turns: a prompt and a Markdown reply with a short fenced block, every third
// of them naming the topic the find bar looks for.
QList<AgentChatMessage> storedConversation()
{
    QList<AgentChatMessage> messages;
    const qint64 start = 1'700'000'000LL * 1'000'000;
    for (int turn = 0; turn < kStoredMessages / 2; ++turn) {
        AgentChatMessage prompt;
        prompt.id = QStringLiteral("u%1").arg(turn);
        prompt.role = AgentMessageRole::user;
        prompt.content = QStringLiteral("第 %1 步：检查 node_%1 的发布频率").arg(turn);
        prompt.createdAt = AgentDateTime::fromMicrosecondsSinceEpoch(start + turn * 60'000'000LL);
        AgentChatMessage reply;
        reply.id = QStringLiteral("a%1").arg(turn);
        reply.role = AgentMessageRole::assistant;
        reply.content = QStringLiteral("node_%1 publishes at **10 Hz**%2. The launch file sets it:\n\n```python\n"
                                       "rate = node.create_rate(10)  # step %1\n```\n\nSee "
                                       "[the docs](https://docs.ros.org/) for the QoS settings.")
                            .arg(turn)
                            .arg(turn % 3 == 0 ? QStringLiteral(" on the odometry topic") : QString());
        reply.createdAt = AgentDateTime::fromMicrosecondsSinceEpoch(start + turn * 60'000'000LL + 5'000'000);
        messages << prompt << reply;
    }
    return messages;
}

// The timeline benchmark's reply in 20-character deltas, 12 ms apart.
FakeModelServer::Response streamedReply(const std::string &text)
{
    QList<FakeModelServer::Piece> pieces;
    for (std::size_t at = 0; at < text.size();) {
        // Cut on a character boundary: a UTF-8 continuation byte never starts a delta.
        std::size_t end = std::min(text.size(), at + kDeltaBytes);
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
        pieces.append(FakeModelServer::event(chunk({{"content", text.substr(at, end - at)}}), std::chrono::milliseconds(12)));
        at = end;
    }
    pieces.append(FakeModelServer::event(chunk(Json::object(), "stop")));
    pieces.append(FakeModelServer::done());
    return FakeModelServer::eventStream(pieces);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (::geteuid() != 0) {
        std::printf("bench_agent_panel_stream: needs root for its private sshd user; skipped\n");
        return 0;
    }
    SshdFixture sshd;
    if (!sshd.start()) {
        std::fprintf(stderr, "bench_agent_panel_stream: %s\n", qPrintable(sshd.error()));
        return 1;
    }
    QTemporaryDir work;
    const SshdBenchLogin login(sshd, work);

    FakeModelServer model;
    const std::string reply = agent_bench_reply::markdownReply().toStdString();
    const std::size_t deltas = (reply.size() + kDeltaBytes - 1) / kDeltaBytes;
    model.script(QStringLiteral("/v1/chat/completions"), {streamedReply(reply)});
    const QString key = QStringLiteral("bench");
    auto conversations = std::make_shared<FileAgentConversationStore>(work.filePath(QStringLiteral("conversations.json")));
    AgentConversationSnapshot stored;
    stored.messages = storedConversation();
    QCoro::waitFor(conversations->save(key, stored));

    AgentChatSession::Options options;
    options.settingsStore = agent_bench_model::settingsFor(model);
    options.conversationStore = conversations;
    options.connector = login.connector;
    options.sshPort = sshd.port();
    AgentChatSession session(key, sshd.host(), sshd.password(), sshd.user(), nullptr, nullptr, options);

    // Connected before the panel, so this runs ahead of the panel's own handlers.
    clockid_t uiClock{};
    pthread_getcpuclockid(pthread_self(), &uiClock);
    std::mutex lock;
    bool measuring = false;
    bool pending = false;
    double cpuStart = 0;
    QElapsedTimer wallClock;
    std::vector<double> uiThread;
    std::vector<double> wall;
    int notifications = 0;
    QQuickWindow *shown = nullptr;
    QObject::connect(&session, &AgentChatSession::changed, [&] {
        std::lock_guard guard(lock);
        if (!measuring)
            return;
        ++notifications;
        if (pending)
            return;
        pending = true;
        cpuStart = cpuMs(uiClock);
        wallClock.start();
        shown->update();
    });

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport OrvexDeck\nWindow { width: 900; height: 760; visible: true\n"
                      "  property alias panel: panel\n"
                      "  AgentPanel { id: panel; anchors.fill: parent } }",
                      QUrl(QStringLiteral("qrc:/bench.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window) {
        std::fprintf(stderr, "window failed: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    shown = window.get();
    // The frame ends on the render thread (or this one, with the basic loop): read the UI
    // thread's clock from there.
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, window.get(), [&] {
        std::lock_guard guard(lock);
        if (!pending)
            return;
        pending = false;
        uiThread.push_back(cpuMs(uiClock) - cpuStart);
        wall.push_back(wallClock.nsecsElapsed() / 1e6);
    }, Qt::DirectConnection);
    if (!QTest::qWaitForWindowExposed(window.get()))
        return 1;
    QQuickItem *panel = window->property("panel").value<QQuickItem *>();
    panel->setProperty("session", QVariant::fromValue<QObject *>(&session));
    auto *controller = panel->property("controller").value<AgentPanelController *>();
    if (!QTest::qWaitFor([&] { return session.connectionStage() == AgentConnectionStage::connected; }, 90000)) {
        std::fprintf(stderr, "bench_agent_panel_stream: %s\n", qPrintable(session.connectionError().value_or(QString())));
        return 1;
    }
    if (controller->groupCount() != kStoredMessages || !controller->openSearch()) {
        std::fprintf(stderr, "bench_agent_panel_stream: the panel shows %d groups\n", controller->groupCount());
        return 1;
    }
    controller->searchQuery()->setText(QStringLiteral("topic"));
    QTest::qWait(500);
    const int storedMatches = controller->matchCount();
    {
        std::lock_guard guard(lock);
        measuring = true;
    }
    QCoro::waitFor(session.send(QStringLiteral("把里程计话题拆到单独的节点")));
    QTest::qWait(200);
    {
        std::lock_guard guard(lock);
        measuring = false;
    }
    const int matches = controller->matchCount();
    const qsizetype replyBytes = session.messages().isEmpty() ? 0 : session.messages().last().content.toUtf8().size();
    window.reset();
    session.dispose();
    QCoro::waitFor(login.connection->close());
    if (replyBytes != qsizetype(reply.size()) || uiThread.size() < deltas / 4) {
        std::fprintf(stderr, "bench_agent_panel_stream: reply of %lld bytes, %zu frames measured\n",
                     qlonglong(replyBytes), uiThread.size());
        return 1;
    }
    std::printf("conversation: %d stored messages; find bar on \"topic\": %d matches before, %d after\n",
                kStoredMessages, storedMatches, matches);
    std::printf("reply: %lld bytes in %zu deltas; %d session notifications, %zu frames measured\n",
                qlonglong(replyBytes), deltas, notifications, uiThread.size());
    printFrameTimes("notification", uiThread, wall, "1.0");
    return 0;
}
