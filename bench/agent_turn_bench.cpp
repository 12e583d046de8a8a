// One agent turn of 50 tool calls against the fake model service and a private sshd:
// the model asks for 50 read_file calls in one answer, each runs on the robot, and the
// session stores the conversation after every step. The UI thread's longest stall
// during the turn, against a 16.7 ms frame, is the figure (bar: at most 1.0).
// Needs root (the sshd fixture creates a throwaway user).

#include "agent_bench_model.h"

#include "agent/session/agent_chat_session.h"
#include "fixtures/model_server/fake_model_server.h"
#include "fixtures/sshd/sshd_fixture.h"
#include "sshd_bench_login.h"
#include "ui_thread_pulse.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

#include <cstdio>
#include <unistd.h>

namespace {

using Json = nlohmann::ordered_json;
using agent_bench_model::chunk;
// Sets the number of scripted calls and the number of completions checked at the end, so the two
// always agree.
constexpr int kToolCalls = 50;
constexpr double kFrameMs = 1000.0 / 60.0;

// Builds one streamed answer: an event per call, then an event whose finish reason is
// "tool_calls", which tells the client to run the calls and ask again, then the end marker.
FakeModelServer::Response fiftyReads()
{
    QList<FakeModelServer::Piece> pieces;
    for (int i = 0; i < kToolCalls; ++i) {
        // Each call gets its own index and id, from call-0 to call-49, so the fragments and later
        // the results can be matched to it. The arguments are dumped to text because the protocol
        // carries them as a JSON string, not as a nested object.
        const Json call{{"index", i},
                        {"id", "call-" + std::to_string(i)},
                        {"type", "function"},
                        {"function", {{"name", "read_file"}, {"arguments", Json{{"path", "sample.py"}}.dump()}}}};
        pieces.append(FakeModelServer::event(chunk({{"tool_calls", Json::array({call})}})));
    }
    pieces.append(FakeModelServer::event(chunk(Json::object(), "tool_calls")));
    pieces.append(FakeModelServer::done());
    return FakeModelServer::eventStream(pieces);
}

// A plain text answer; its "stop" reason asks for no tools, so the turn ends with it.
FakeModelServer::Response answer(const std::string &text)
{
    return FakeModelServer::eventStream({FakeModelServer::event(chunk({{"content", text}})),
                                         FakeModelServer::event(chunk(Json::object(), "stop")),
                                         FakeModelServer::done()});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Keeps standard paths in Qt's test locations, away from the user's own settings and data.
    QStandardPaths::setTestModeEnabled(true);
    // Without root the run exits with 0, so it counts as skipped and not as failed.
    if (::geteuid() != 0) {
        std::printf("bench_agent_turn: needs root for its private sshd user; skipped\n");
        return 0;
    }
    SshdFixture sshd;
    if (!sshd.start()) {
        std::fprintf(stderr, "bench_agent_turn: %s\n", qPrintable(sshd.error()));
        return 1;
    }
    // Declared before the login and the session, so the directory holding the conversation file is
    // removed only after both are gone.
    QTemporaryDir work;
    const SshdBenchLogin login(sshd, work);
    const auto &connector = login.connector;
    // A shared pointer of its own, so the connection can still be awaited and closed after the
    // session is disposed of.
    const std::shared_ptr<SshConnection> shell = login.connection;

    FakeModelServer model;
    // Order matters: the first answer serves the warm-up turn, the second opens the measured turn
    // with its 50 calls, and the third closes it once the results are sent back.
    model.script(QStringLiteral("/v1/chat/completions"), {answer("先热身"), fiftyReads(), answer("都读完了")});
    AgentChatSession::Options options;
    options.settingsStore = agent_bench_model::settingsFor(model);
    options.conversationStore =
        std::make_shared<FileAgentConversationStore>(work.filePath(QStringLiteral("conversations.json")));
    options.connector = connector;
    options.sshPort = sshd.port();
    AgentChatSession session(QStringLiteral("bench"), sshd.host(), sshd.password(), sshd.user(), nullptr, nullptr,
                             options);
    QCoro::waitFor(session.initialize());
    if (session.connectionStage() != AgentConnectionStage::connected) {
        std::fprintf(stderr, "bench_agent_turn: %s\n", qPrintable(session.connectionError().value_or(QString())));
        return 1;
    }
    // A first turn warms the model client's connection and the conversation file.
    QCoro::waitFor(session.send(QStringLiteral("你好")));

    int notifications = 0;
    // Connected after the warm-up, so only changes from the measured turn are counted.
    QObject::connect(&session, &AgentChatSession::changed, [&notifications] { ++notifications; });
    UiThreadPulse pulse;
    QElapsedTimer turnClock;
    // The pulse starts before the clock and stops after it, so its gaps cover the whole turn. The
    // wait in between runs an event loop, which lets the pulse keep ticking.
    pulse.startMeasuring();
    turnClock.start();
    QCoro::waitFor(session.send(QStringLiteral("把 sample.py 读 50 遍")));
    const qint64 turnMs = turnClock.elapsed();
    pulse.stopMeasuring();

    int completed = 0;
    for (const AgentChatMessage &message : session.messages())
        completed += message.role == AgentMessageRole::tool && message.toolStatus == AgentToolStatus::completed;
    session.dispose();
    QCoro::waitFor(shell->close());
    // A turn with missing or failed calls did less work, so its stall would not be comparable; the
    // run fails instead of printing a figure.
    if (completed != kToolCalls) {
        std::fprintf(stderr, "bench_agent_turn: %d of %d tool calls completed\n", completed, kToolCalls);
        return 1;
    }
    std::printf("turn of %d read_file calls: %lld ms, %d notifications, %d timeline messages\n", kToolCalls,
                static_cast<long long>(turnMs), notifications, int(session.messages().size()));
    std::printf("UI thread longest stall: %.2f ms\n", pulse.longestGapMs());
    // For example, a longest gap of 8.33 ms prints as 0.500. The bar is only printed: a higher
    // ratio does not change the exit code.
    std::printf("longest stall / 16.7 ms frame: %.3f (bar <= 1.0)\n", pulse.longestGapMs() / kFrameMs);
    return 0;
}
