// The phone agent section over a device's conversation while a reply streams: a
// device's chat session (a private sshd, the fake model service) whose stored
// conversation holds 300 messages, shown by the whole section in a 390 x 844 window (the
// phone's size), while the model streams a Markdown reply at 200 tokens a second (one
// token of four bytes every 5 ms). For each notification of the session, the UI
// thread's own time (its CPU time) from the notification to the end of the frame that
// shows it; the p99 of those against a 16.7 ms frame (bar: 1.0). The wall time until
// the frame is printed beside it. Needs root (the sshd fixture creates a throwaway user).
#include "agent_bench_reply.h"
#include "agent_stream_frames.h"
#include "sshd_bench_login.h"

#include "agent/stores/agent_conversation_snapshot.h"
#include "agent/stores/agent_conversation_store.h"
#include "fixtures/sshd/sshd_fixture.h"
#include "mobile/agent/mobile_agent_panel_controller.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kStoredMessages = 300;
// 200 tokens a second, a token taken as four bytes.
constexpr std::size_t kDeltaBytes = 4;
constexpr std::chrono::milliseconds kDeltaGap{5};
constexpr std::size_t kReplyBytes = 8000;

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (::geteuid() != 0) {
        std::printf("bench_mobile_agent_stream: needs root for its private sshd user; skipped\n");
        return 0;
    }
    SshdFixture sshd;
    if (!sshd.start()) {
        std::fprintf(stderr, "bench_mobile_agent_stream: %s\n", qPrintable(sshd.error()));
        return 1;
    }
    QTemporaryDir work;
    const SshdBenchLogin login(sshd, work);

    // The timeline benchmark's reply, cut after its first 8,000 bytes at a line's end.
    FakeModelServer model;
    std::string reply = agent_bench_reply::markdownReply().toStdString();
    reply = reply.substr(0, reply.rfind('\n', kReplyBytes) + 1);
    const std::size_t deltas = (reply.size() + kDeltaBytes - 1) / kDeltaBytes;
    model.script(QStringLiteral("/v1/chat/completions"), {agent_stream_frames::streamedReply(reply, kDeltaBytes, kDeltaGap)});
    const QString key = QStringLiteral("bench");
    auto conversations = std::make_shared<FileAgentConversationStore>(work.filePath(QStringLiteral("conversations.json")));
    AgentConversationSnapshot stored;
    stored.messages = agent_stream_frames::storedConversation(kStoredMessages);
    QCoro::waitFor(conversations->save(key, stored));

    // The workspace's session: on the device's one connection, which it never closes.
    AgentChatSession::Options options;
    options.settingsStore = agent_bench_model::settingsFor(model);
    options.conversationStore = conversations;
    AgentChatSession session(key, sshd.host(), sshd.password(), sshd.user(), nullptr, login.connection, options);
    agent_stream_frames::NotificationFrameProbe probe(session);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport OrvexDeck\nWindow { width: 390; height: 844; visible: true\n"
                      "  property alias panel: panel\n"
                      "  MobileAgentPanel { id: panel; anchors.fill: parent } }",
                      QUrl(QStringLiteral("qrc:/bench.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window) {
        std::fprintf(stderr, "window failed: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    probe.watch(window.get());
    if (!QTest::qWaitForWindowExposed(window.get()))
        return 1;
    QQuickItem *panel = window->property("panel").value<QQuickItem *>();
    panel->setProperty("session", QVariant::fromValue<QObject *>(&session));
    auto *controller = panel->property("controller").value<MobileAgentPanelController *>();
    if (!QTest::qWaitFor([&] { return session.connectionStage() == AgentConnectionStage::connected; }, 90000)) {
        std::fprintf(stderr, "bench_mobile_agent_stream: %s\n", qPrintable(session.connectionError().value_or(QString())));
        return 1;
    }
    if (controller->timeline()->rowCount() != kStoredMessages) {
        std::fprintf(stderr, "bench_mobile_agent_stream: the section shows %d messages\n", controller->timeline()->rowCount());
        return 1;
    }
    QTest::qWait(500);
    probe.setMeasuring(true);
    QCoro::waitFor(session.send(QStringLiteral("把里程计话题拆到单独的节点")));
    QTest::qWait(200);
    probe.setMeasuring(false);
    const qsizetype replyBytes = session.messages().isEmpty() ? 0 : session.messages().last().content.toUtf8().size();
    window.reset();
    session.dispose();
    QCoro::waitFor(login.connection->close());
    if (replyBytes != qsizetype(reply.size()) || probe.uiThread.size() < deltas / 4) {
        std::fprintf(stderr, "bench_mobile_agent_stream: reply of %lld bytes, %zu frames measured\n",
                     qlonglong(replyBytes), probe.uiThread.size());
        return 1;
    }
    std::printf("conversation: %d stored messages in a 390 x 844 window\n", kStoredMessages);
    std::printf("reply: %lld bytes in %zu deltas at %lld ms; %d session notifications, %zu frames measured\n",
                qlonglong(replyBytes), deltas, qlonglong(kDeltaGap.count()), probe.notifications, probe.uiThread.size());
    bench_ui_frame_times::printFrameTimes("notification", probe.uiThread, probe.wall, "1.0");
    return 0;
}
