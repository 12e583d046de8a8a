#pragma once

#include "agent/agent_gateway_credentials.h"
#include "agent/board_tools/agent_embedded_workspace.h"
#include "agent/session/agent_chat_session.h"
#include "fixtures/model_server/fake_model_server.h"
#include "support/await_task.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

// Settings held in memory, so each test decides the model connection.
class MemoryAgentSettingsStore : public AgentSettingsStore {
public:
    explicit MemoryAgentSettingsStore(AgentSettings settings) : settings(std::move(settings)) {}
    QCoro::Task<AgentSettings> load() override { co_return settings; }
    QCoro::Task<> save(AgentSettings value) override
    {
        settings = std::move(value);
        co_return;
    }
    AgentSettings settings;
};

// A task started now and awaited later; the test looks at the session meanwhile.
class RunningTask {
public:
    explicit RunningTask(QCoro::Task<> task) : state_(std::make_shared<await_detail::State<await_detail::Unit>>())
    {
        await_detail::drive(await_detail::asUnit(std::move(task)), state_);
    }
    bool done() const { return state_->done; }
    void finish(int limitMs = 30000)
    {
        ASSERT_TRUE(spinUntil([this] { return state_->done; }, limitMs)) << "the task did not finish";
        if (state_->error)
            std::rethrow_exception(state_->error);
    }

private:
    std::shared_ptr<await_detail::State<await_detail::Unit>> state_;
};

// Chat Completions answers of the fake model service, streamed as the session asks.
namespace ModelAnswers {

using Json = nlohmann::ordered_json;
using Server = FakeModelServer;

inline const QString kChatPath = QStringLiteral("/v1/chat/completions");

inline Json chunk(const Json &delta, const Json &finishReason = nullptr)
{
    Json choice{{"index", 0}, {"delta", delta}};
    if (!finishReason.is_null())
        choice["finish_reason"] = finishReason;
    return Json{{"choices", Json::array({choice})}};
}

inline Server::Response text(const std::string &content, std::chrono::milliseconds delay = {})
{
    return Server::eventStream({Server::event(chunk({{"content", content}}), delay),
                                Server::event(chunk(Json::object(), "stop")), Server::done()});
}

// One answer calling the tools in order: (id, name, arguments).
inline Server::Response toolCalls(const QList<std::tuple<std::string, std::string, Json>> &calls,
                                  std::chrono::milliseconds delay = {})
{
    QList<Server::Piece> pieces;
    int index = 0;
    for (const auto &[id, name, arguments] : calls) {
        const Json call{{"index", index++},
                        {"id", id},
                        {"type", "function"},
                        {"function", {{"name", name}, {"arguments", arguments.dump()}}}};
        pieces.append(Server::event(chunk({{"tool_calls", Json::array({call})}}), index == 1 ? delay : std::chrono::milliseconds(0)));
    }
    pieces.append(Server::event(chunk(Json::object(), "tool_calls")));
    pieces.append(Server::done());
    return Server::eventStream(pieces);
}

inline Server::Response toolCall(const std::string &id, const std::string &name, const Json &arguments,
                                 std::chrono::milliseconds delay = {})
{
    return toolCalls({{id, name, arguments}}, delay);
}

// An answer that starts and then holds the connection: the turn waits in its model call.
inline Server::Response stalled()
{
    Server::Response response = Server::eventStream({Server::event(chunk({{"content", "正在思考"}}))});
    response.stall = true;
    return response;
}

inline Server::Response unavailable() { return Server::json(Json{{"error", {{"message", ""}}}}, 503); }

// The whole (not streamed) answer of a title or summary request.
inline Server::Response whole(const std::string &content)
{
    return Server::json(Json{{"choices", Json::array({Json{{"index", 0},
                                                           {"message", {{"role", "assistant"}, {"content", content}}},
                                                           {"finish_reason", "stop"}}})}});
}

} // namespace ModelAnswers

// A board agent's session on the cloud mirror of project p1's build session s1 under
// base, whose build service is at service; initialised.
inline std::unique_ptr<AgentChatSession> makeBoardTestSession(const QUrl &service, const QString &base,
                                                              AgentFlashBuild flash, AgentChatSession::Options options)
{
    const QString root = QDir(base).canonicalPath();
    const AgentEmbeddedWorkspace mirror = awaitTask(openCloudMirror(QStringLiteral("p1"), QStringLiteral("s1"), root));
    auto tools = std::make_shared<AgentCloudEmbeddedTools>(service, QStringLiteral("ESP32"),
                                                           root + QStringLiteral("/p1/s1/.orvexdeck-firmwares"), mirror,
                                                           std::move(flash), QStringLiteral("s1"), QStringLiteral("tok"));
    auto made = std::make_unique<AgentChatSession>(QStringLiteral("embedded:p1:s1"), QStringLiteral("embedded"), QString(),
                                                   QStringLiteral("p1"), tools, nullptr, std::move(options));
    awaitTask(made->initialize());
    return made;
}

// What every session test shares: the fake model service, settings pointing at it,
// a conversation file in a scratch folder and a retry wait that only records.
class AgentSessionTestBase {
protected:
    using Json = nlohmann::ordered_json;

    AgentSessionTestBase()
    {
        AgentGateway::publish(std::nullopt);
        AgentGateway::publishSignInRoute({});
        settings.endpoint = model.baseUrl().toString() + QStringLiteral("/v1");
        settings.model = QStringLiteral("test-model");
        settings.apiKey = QStringLiteral("sk-test");
    }
    ~AgentSessionTestBase()
    {
        AgentGateway::publish(std::nullopt);
        AgentGateway::publishSignInRoute({});
    }

    // A test that starts over with a fresh file changes the name: a disposed session's
    // last save may still land in the old one.
    QString conversationFile() const { return scratch.filePath(conversationFileName); }

    AgentChatSession::Options options()
    {
        AgentChatSession::Options options;
        options.settingsStore = std::make_shared<MemoryAgentSettingsStore>(settings);
        options.conversationStore = std::make_shared<FileAgentConversationStore>(conversationFile());
        options.sleep = [this](std::chrono::milliseconds delay, std::shared_ptr<CancelSignal>) -> QCoro::Task<> {
            delays.append(int(std::chrono::duration_cast<std::chrono::seconds>(delay).count()));
            co_return;
        };
        return options;
    }

    // The texts of the timeline, "role:content" each.
    static QStringList timeline(const AgentChatSession &session)
    {
        QStringList lines;
        for (const AgentChatMessage &message : session.messages())
            lines << agentMessageRoleName(message.role) + u':' + message.content;
        return lines;
    }

    static QList<AgentModelMessage> requestMessages(const FakeModelServer::Recorded &request)
    {
        QList<AgentModelMessage> messages;
        const Json body = request.json();
        for (const Json &item : body["messages"]) {
            AgentModelMessage message;
            message.role = QString::fromStdString(item.value("role", std::string()));
            message.content = item.contains("content") && item["content"].is_string()
                                  ? QString::fromStdString(item["content"].get<std::string>())
                                  : QString();
            messages.append(message);
        }
        return messages;
    }

    // Every tool call of the stored history has its result right after its answer.
    static void expectNoDanglingCalls(const QList<AgentModelMessage> &history)
    {
        QStringList open;
        for (const AgentModelMessage &message : history) {
            if (message.role == QStringLiteral("tool")) {
                open.removeAll(message.toolCallId.value_or(QString()));
                continue;
            }
            EXPECT_TRUE(open.isEmpty()) << "unanswered calls: " << open.join(u',').toStdString();
            open.clear();
            for (const AgentToolCall &call : message.toolCalls)
                open << call.id;
        }
        EXPECT_TRUE(open.isEmpty()) << "unanswered calls: " << open.join(u',').toStdString();
    }

    QTemporaryDir scratch;
    QString conversationFileName = QStringLiteral("conversations.json");
    FakeModelServer model;
    AgentSettings settings;
    QList<int> delays;
};
