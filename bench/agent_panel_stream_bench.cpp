// The agent panel over a long conversation while a reply streams: a robot's chat session
// (a private sshd, the fake model service) whose stored conversation holds 2,000
// messages, shown by the whole panel in a fixed 900 x 760 window with the find bar open
// on a word that matches hundreds of them, while the model streams the timeline
// benchmark's 60 KB reply in 20-byte deltas. For each notification of the session, the UI thread's own time
// (its CPU time) from the notification to the end of the frame that shows it, which
// leaves out the render thread and the wait for the display; the p99 of those against a
// 16.7 ms frame (bar: 1.0). The wall time until the frame is printed beside it.
// Needs root (the sshd fixture creates a throwaway user).
#include "agent_bench_reply.h"
#include "agent_stream_frames.h"
#include "sshd_bench_login.h"

#include "agent/panel/agent_panel_controller.h"
#include "agent/session/agent_chat_session.h"
#include "fixtures/sshd/sshd_fixture.h"
#include "ui/text/orvex_text_editing_controller.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kStoredMessages = 2000;
constexpr std::size_t kDeltaBytes = 20;
constexpr std::chrono::milliseconds kDeltaGap{12};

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
    model.script(QStringLiteral("/v1/chat/completions"), {agent_stream_frames::streamedReply(reply, kDeltaBytes, kDeltaGap)});
    const QString key = QStringLiteral("bench");
    auto conversations = agent_stream_frames::conversationFile(work.filePath(QStringLiteral("conversations.json")), key,
                                                               kStoredMessages);

    AgentChatSession::Options options;
    options.settingsStore = agent_bench_model::settingsFor(model);
    options.conversationStore = conversations;
    options.connector = login.connector;
    options.sshPort = sshd.port();
    AgentChatSession session(key, sshd.host(), sshd.password(), sshd.user(), nullptr, nullptr, options);

    agent_stream_frames::NotificationFrameProbe probe(session);

    agent_stream_frames::PanelWindow window("AgentPanel", QSize(900, 760), session, probe);
    if (!window.ready()) {
        std::fprintf(stderr, "bench_agent_panel_stream: %s\n", qPrintable(window.error()));
        return 1;
    }
    auto *controller = window.controller<AgentPanelController>();
    if (controller->groupCount() != kStoredMessages || !controller->openSearch()) {
        std::fprintf(stderr, "bench_agent_panel_stream: the panel shows %d groups\n", controller->groupCount());
        return 1;
    }
    controller->searchQuery()->setText(QStringLiteral("topic"));
    QTest::qWait(500);
    const int storedMatches = controller->matchCount();
    const qsizetype replyBytes = agent_stream_frames::measureReply(session, probe);
    const int matches = controller->matchCount();
    window.close();
    session.dispose();
    QCoro::waitFor(login.connection->close());
    if (replyBytes != qsizetype(reply.size()) || probe.uiThread.size() < deltas / 4) {
        std::fprintf(stderr, "bench_agent_panel_stream: reply of %lld bytes, %zu frames measured\n",
                     qlonglong(replyBytes), probe.uiThread.size());
        return 1;
    }
    std::printf("conversation: %d stored messages; find bar on \"topic\": %d matches before, %d after\n",
                kStoredMessages, storedMatches, matches);
    std::printf("reply: %lld bytes in %zu deltas; %d session notifications, %zu frames measured\n",
                qlonglong(replyBytes), deltas, probe.notifications, probe.uiThread.size());
    bench_ui_frame_times::printFrameTimes("notification", probe.uiThread, probe.wall, "1.0");
    return 0;
}
