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

#include "fixtures/sshd/sshd_fixture.h"
#include "mobile/agent/mobile_agent_panel_controller.h"

#include <QGuiApplication>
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
    auto conversations = agent_stream_frames::conversationFile(work.filePath(QStringLiteral("conversations.json")), key,
                                                               kStoredMessages);

    // The workspace's session: on the device's one connection, which it never closes.
    AgentChatSession::Options options;
    options.settingsStore = agent_bench_model::settingsFor(model);
    options.conversationStore = conversations;
    AgentChatSession session(key, sshd.host(), sshd.password(), sshd.user(), nullptr, login.connection, options);
    agent_stream_frames::NotificationFrameProbe probe(session);

    agent_stream_frames::PanelWindow window("MobileAgentPanel", QSize(390, 844), session, probe);
    if (!window.ready()) {
        std::fprintf(stderr, "bench_mobile_agent_stream: %s\n", qPrintable(window.error()));
        return 1;
    }
    auto *controller = window.controller<MobileAgentPanelController>();
    if (controller->timeline()->rowCount() != kStoredMessages) {
        std::fprintf(stderr, "bench_mobile_agent_stream: the section shows %d messages\n", controller->timeline()->rowCount());
        return 1;
    }
    QTest::qWait(500);
    const qsizetype replyBytes = agent_stream_frames::measureReply(session, probe);
    window.close();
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
