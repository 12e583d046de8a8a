// The fake service's transcripts are streams the official SDKs accept, and our client
// reads them the same way they do. Skipped when node or the SDKs are not installed.
#include "model_client_test_support.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

using Json = nlohmann::ordered_json;
using Server = FakeModelServer;

QList<Server::Piece> chatTranscript()
{
    const auto chunk = [](const Json &delta, const Json &finish = nullptr) {
        return Server::event(Json{{"id", "chatcmpl-1"}, {"object", "chat.completion.chunk"}, {"created", 1700000000},
                                  {"model", "test-model"},
                                  {"choices", Json::array({Json{{"index", 0}, {"delta", delta}, {"finish_reason", finish}}})}});
    };
    return {chunk({{"role", "assistant"}, {"content", ""}}),
            chunk({{"content", "Hel"}}),
            chunk({{"content", "lo"}}),
            chunk({{"tool_calls", Json::array({Json{{"index", 0}, {"id", "call_1"}, {"type", "function"},
                                                    {"function", {{"name", "read_file"}, {"arguments", ""}}}}})}}),
            chunk({{"tool_calls", Json::array({Json{{"index", 0}, {"function", {{"arguments", "{\"path\":"}}}}})}}),
            Server::keepAlive(),
            chunk({{"tool_calls", Json::array({Json{{"index", 0}, {"function", {{"arguments", "\"a.txt\"}"}}}}})}}),
            chunk(Json::object(), "tool_calls"),
            Server::done()};
}

QList<Server::Piece> responsesTranscript()
{
    int sequence = 0;
    const auto event = [&sequence](Json object) {
        object["sequence_number"] = sequence++;
        return Server::event(object);
    };
    const Json message{{"id", "msg_1"}, {"type", "message"}, {"status", "in_progress"}, {"role", "assistant"}, {"content", Json::array()}};
    const Json call{{"id", "fc_1"}, {"type", "function_call"}, {"status", "in_progress"}, {"call_id", "call_1"}, {"name", "read_file"}, {"arguments", ""}};
    Json doneMessage = message;
    doneMessage["status"] = "completed";
    doneMessage["content"] = Json::array({Json{{"type", "output_text"}, {"text", "Hello"}, {"annotations", Json::array()}}});
    Json doneCall = call;
    doneCall["status"] = "completed";
    doneCall["arguments"] = "{\"path\":\"a.txt\"}";
    const auto response = [](const char *status, const Json &output) {
        return Json{{"id", "resp_1"}, {"object", "response"}, {"created_at", 1700000000}, {"status", status},
                    {"model", "test-model"}, {"output", output}};
    };
    return {event({{"type", "response.created"}, {"response", response("in_progress", Json::array())}}),
            event({{"type", "response.output_item.added"}, {"output_index", 0}, {"item", message}}),
            event({{"type", "response.content_part.added"}, {"item_id", "msg_1"}, {"output_index", 0}, {"content_index", 0},
                   {"part", {{"type", "output_text"}, {"text", ""}, {"annotations", Json::array()}}}}),
            event({{"type", "response.output_text.delta"}, {"item_id", "msg_1"}, {"output_index", 0}, {"content_index", 0}, {"delta", "Hel"}}),
            event({{"type", "response.output_text.delta"}, {"item_id", "msg_1"}, {"output_index", 0}, {"content_index", 0}, {"delta", "lo"}}),
            event({{"type", "response.output_text.done"}, {"item_id", "msg_1"}, {"output_index", 0}, {"content_index", 0}, {"text", "Hello"}}),
            event({{"type", "response.output_item.done"}, {"output_index", 0}, {"item", doneMessage}}),
            event({{"type", "response.output_item.added"}, {"output_index", 1}, {"item", call}}),
            event({{"type", "response.function_call_arguments.delta"}, {"item_id", "fc_1"}, {"output_index", 1}, {"delta", "{\"path\":"}}),
            event({{"type", "response.function_call_arguments.delta"}, {"item_id", "fc_1"}, {"output_index", 1}, {"delta", "\"a.txt\"}"}}),
            event({{"type", "response.function_call_arguments.done"}, {"item_id", "fc_1"}, {"output_index", 1}, {"arguments", "{\"path\":\"a.txt\"}"}}),
            event({{"type", "response.output_item.done"}, {"output_index", 1}, {"item", doneCall}}),
            event({{"type", "response.completed"}, {"response", response("completed", Json::array({doneMessage, doneCall}))}})};
}

QList<Server::Piece> anthropicTranscript()
{
    const auto event = [](const Json &object) { return Server::event(object); };
    return {event({{"type", "message_start"},
                   {"message", {{"id", "msg_1"}, {"type", "message"}, {"role", "assistant"}, {"model", "claude-test"},
                                {"content", Json::array()}, {"stop_reason", nullptr}, {"stop_sequence", nullptr},
                                {"usage", {{"input_tokens", 5}, {"output_tokens", 1}}}}}}),
            event({{"type", "content_block_start"}, {"index", 0}, {"content_block", {{"type", "thinking"}, {"thinking", ""}, {"signature", ""}}}}),
            event({{"type", "content_block_delta"}, {"index", 0}, {"delta", {{"type", "thinking_delta"}, {"thinking", "Need the file."}}}}),
            event({{"type", "content_block_delta"}, {"index", 0}, {"delta", {{"type", "signature_delta"}, {"signature", "sig-1"}}}}),
            event({{"type", "content_block_stop"}, {"index", 0}}),
            event({{"type", "content_block_start"}, {"index", 1}, {"content_block", {{"type", "text"}, {"text", ""}}}}),
            event({{"type", "ping"}}),
            event({{"type", "content_block_delta"}, {"index", 1}, {"delta", {{"type", "text_delta"}, {"text", "Hel"}}}}),
            event({{"type", "content_block_delta"}, {"index", 1}, {"delta", {{"type", "text_delta"}, {"text", "lo"}}}}),
            event({{"type", "content_block_stop"}, {"index", 1}}),
            event({{"type", "content_block_start"}, {"index", 2}, {"content_block", {{"type", "tool_use"}, {"id", "toolu_1"}, {"name", "read_file"}, {"input", Json::object()}}}}),
            event({{"type", "content_block_delta"}, {"index", 2}, {"delta", {{"type", "input_json_delta"}, {"partial_json", "{\"path\": "}}}}),
            event({{"type", "content_block_delta"}, {"index", 2}, {"delta", {{"type", "input_json_delta"}, {"partial_json", "\"a.txt\"}"}}}}),
            event({{"type", "content_block_stop"}, {"index", 2}}),
            event({{"type", "message_delta"}, {"delta", {{"stop_reason", "tool_use"}, {"stop_sequence", nullptr}}}, {"usage", {{"output_tokens", 20}}}}),
            event({{"type", "message_stop"}})};
}

class OfficialSdkCheck : public ModelClientTest {};

} // namespace

TEST_F(OfficialSdkCheck, SdksAndOurClientReadTheTranscriptsAlike)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty() || !QFileInfo::exists(QStringLiteral(ORVEX_MODEL_SDK_MODULES "/openai")))
        GTEST_SKIP() << "node or the model SDKs are not installed (./dev test installs them)";

    server.script(QStringLiteral("/v1/chat/completions"), {Server::eventStream(chatTranscript())});
    server.script(QStringLiteral("/v1/responses"), {Server::eventStream(responsesTranscript())});
    server.script(QStringLiteral("/v1/messages"), {Server::eventStream(anthropicTranscript())});

    QProcess sdk;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NODE_PATH"), QStringLiteral(ORVEX_MODEL_SDK_MODULES));
    for (const char *proxy : {"HTTP_PROXY", "HTTPS_PROXY", "http_proxy", "https_proxy", "ALL_PROXY", "all_proxy"})
        environment.remove(QString::fromLatin1(proxy));
    sdk.setProcessEnvironment(environment);
    sdk.start(node, {QStringLiteral(ORVEX_MODEL_SDK_CHECK_SCRIPT), server.baseUrl().toString()});
    ASSERT_TRUE(spinUntil([&] { return sdk.state() == QProcess::NotRunning; }, 60000));
    const QByteArray output = sdk.readAllStandardOutput().trimmed();
    const Json seen = Json::parse(output.toStdString(), nullptr, false);
    ASSERT_TRUE(seen.is_object()) << output.toStdString() << sdk.readAllStandardError().toStdString();

    const Json toolCall = Json::array({Json{{"name", "read_file"}, {"arguments", {{"path", "a.txt"}}}}});
    struct Case {
        const char *name;
        AgentApiProtocol protocol;
        const char *callId;
        const char *finish;
    } cases[] = {{"chat", AgentApiProtocol::openAiChat, "call_1", "tool_calls"},
                 {"responses", AgentApiProtocol::openAiResponses, "call_1", "completed"},
                 {"anthropic", AgentApiProtocol::anthropicMessages, "toolu_1", "tool_use"}};
    for (const Case &c : cases) {
        const Json &sdkTurn = seen[c.name];
        ASSERT_FALSE(sdkTurn.contains("error")) << c.name << ": " << sdkTurn.dump();
        EXPECT_EQ(sdkTurn["content"], "Hello") << c.name;
        EXPECT_EQ(sdkTurn["finish"], c.finish) << c.name;
        ASSERT_EQ(sdkTurn["toolCalls"].size(), 1u) << c.name;
        EXPECT_EQ(sdkTurn["toolCalls"][0]["id"], c.callId) << c.name;
        EXPECT_EQ(sdkTurn["toolCalls"][0]["arguments"], toolCall[0]["arguments"]) << c.name;

        AgentSettings settings = settingsFor(c.protocol);
        settings.model = c.protocol == AgentApiProtocol::anthropicMessages ? "claude-test" : "test-model";
        const ModelCallRecord ours = run(settings, true);
        ASSERT_TRUE(ours.turn) << c.name << ": " << ours.failure.toStdString();
        EXPECT_EQ(ours.turn->content, QStringLiteral("Hello")) << c.name;
        EXPECT_EQ(ours.turn->finishReason, QString::fromUtf8(c.finish)) << c.name;
        ASSERT_EQ(ours.turn->toolCalls.size(), 1) << c.name;
        EXPECT_EQ(ours.turn->toolCalls[0], (AgentToolCall{c.callId, "read_file", Json{{"path", "a.txt"}}})) << c.name;
    }
    EXPECT_EQ(seen["anthropic"]["reasoning"], "Need the file.");
    EXPECT_EQ(seen["anthropic"]["signatures"], Json::array({"sig-1"}));
}
