// The fake service's transcripts are streams the official SDKs accept, and our client
// reads them the same way they do: written plainly or with every event spread over
// several data lines among the other fields, with each kind of line end, and cut by a
// server's error or an event that cannot be decoded. Skipped when node or the SDKs are
// not installed.
#include "model_client_test_support.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <functional>

namespace {

using Json = nlohmann::ordered_json;
using Server = FakeModelServer;
// How a transcript writes each of its events.
using Write = std::function<Server::Piece(const Json &)>;

// Text comes as "Hel" then "lo", and the tool call in three chunks tied by index 0. Just the first
// of those carries the id and the name; the argument pieces after it join to {"path":"a.txt"}. The
// keep-alive and the closing piece do not go through write, so they look the same in each variant.
// The failing transcripts take the first three pieces, so the role and both text pieces must stay
// at the front.
QList<Server::Piece> chatTranscript(const Write &write)
{
    // Leaving out finish writes "finish_reason": null, as in each chunk but the last one.
    const auto chunk = [&write](const Json &delta, const Json &finish = nullptr) {
        // Json::array is spelled out because nlohmann turns a braced list of string-first pairs
        // into an object; choices must stay an array holding one object.
        return write(Json{{"id", "chatcmpl-1"}, {"object", "chat.completion.chunk"}, {"created", 1700000000},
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

QList<Server::Piece> responsesTranscript(const Write &write)
{
    // Shared by each call of event below, so the numbers run on through the whole stream.
    int sequence = 0;
    // The object is taken by value, so the number is added to a copy and the message and call
    // items below stay as they are.
    const auto event = [&sequence, &write](Json object) {
        object["sequence_number"] = sequence++;
        return write(object);
    };
    const Json message{{"id", "msg_1"}, {"type", "message"}, {"status", "in_progress"}, {"role", "assistant"}, {"content", Json::array()}};
    const Json call{{"id", "fc_1"}, {"type", "function_call"}, {"status", "in_progress"}, {"call_id", "call_1"}, {"name", "read_file"}, {"arguments", ""}};
    // The closing items are copies of the opening ones with status and payload replaced. That
    // keeps the ids equal between the added and done events, while the opening events still show
    // empty content and arguments.
    Json doneMessage = message;
    doneMessage["status"] = "completed";
    doneMessage["content"] = Json::array({Json{{"type", "output_text"}, {"text", "Hello"}, {"annotations", Json::array()}}});
    Json doneCall = call;
    doneCall["status"] = "completed";
    doneCall["arguments"] = "{\"path\":\"a.txt\"}";
    // Used for both ends of the stream: response.created has no output yet, response.completed
    // repeats the two finished items.
    const auto response = [](const char *status, const Json &output) {
        return Json{{"id", "resp_1"}, {"object", "response"}, {"created_at", 1700000000}, {"status", status},
                    {"model", "test-model"}, {"output", output}};
    };
    // A braced list is evaluated from left to right, so sequence follows the written order:
    // response.created gets 0, the "Hel" delta 3 and response.completed 12. Building these events
    // as arguments of an ordinary function call would lose that guarantee. An event inserted among
    // the first four shifts what the failing transcripts cut off.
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

// Three content blocks follow one another, each opened, filled and stopped under its own index:
// thinking at 0, text at 1, the tool call at 2. A ping sits inside the open text block, so a
// reader must pass over it without losing the block. The tool input begins as an empty object, and
// its real value is the joined partial_json pieces, {"path": "a.txt"}. The stop reason arrives in
// message_delta, after the last block has closed.
QList<Server::Piece> anthropicTranscript(const Write &write)
{
    // No numbering is needed here, so event is just another name for write.
    const auto &event = write;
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

// The three protocols' transcripts under one name; failure is empty for a transcript
// that makes a turn, else what our client fails with.
struct Transcript {
    // Also the first segment of the request path and the key in the node script's result, so it
    // must be unique and fit unescaped in a URL.
    QString name;
    QList<Server::Piece> chat;
    QList<Server::Piece> responses;
    QList<Server::Piece> anthropic;
    QString failure;
};

// Calls write anew for each event of all three protocols and leaves failure empty, which marks the
// transcript as one that must give a turn.
Transcript written(const char *name, const Write &write)
{
    return {QString::fromUtf8(name), chatTranscript(write), responsesTranscript(write), anthropicTranscript(write), {}};
}

// The first pieces of each transcript, then the server's error for that protocol.
Transcript failedPartWay()
{
    const Write plain = [](const Json &object) { return Server::event(object); };
    // The number 4 continues the four events kept below, which carry 0 to 3. Change it together
    // with first(4).
    const Json responseFailed{{"type", "response.failed"}, {"sequence_number", 4},
                              {"response", {{"id", "resp_1"}, {"object", "response"}, {"status", "failed"}, {"output", Json::array()},
                                            {"error", {{"code", "server_error"}, {"message", "Upstream overloaded"}}}}}};
    const Json anthropicError{{"type", "error"}, {"error", {{"type", "overloaded_error"}, {"message", "Upstream overloaded"}}}};
    // The cuts fall at different depths: chat already has its whole text "Hello", responses has
    // just "Hel", and anthropic is still inside the thinking block. The error is the last piece,
    // so no stream reaches its normal end. Each protocol wraps the error differently, yet the
    // message is the same, so one expected failure serves all three.
    return {QStringLiteral("error"),
            chatTranscript(plain).first(3) << Server::event(Json{{"error", {{"message", "Upstream overloaded"}, {"type", "server_error"}}}}),
            responsesTranscript(plain).first(4) << Server::event(responseFailed),
            anthropicTranscript(plain).first(3) << Server::event(anthropicError),
            QStringLiteral("AgentModelException(Upstream overloaded)")};
}

// The first pieces of each transcript, then a named event whose data is not JSON.
Transcript undecodablePartWay()
{
    const Write plain = [](const Json &object) { return Server::event(object); };
    // The blank line at the end completes the event, so a reader hands on its data, a JSON object
    // cut off after the colon, and has to fail on decoding it.
    const Server::Piece broken = Server::raw("event: delta\ndata: {\"type\":\n\n");
    return {QStringLiteral("undecodable"), chatTranscript(plain).first(3) << broken,
            responsesTranscript(plain).first(4) << broken, anthropicTranscript(plain).first(3) << broken,
            QStringLiteral("AgentModelException(模型服务返回了无效 JSON。)")};
}

class OfficialSdkCheck : public ModelClientTest {};

} // namespace

// Node runs once over all transcripts, then our client reads each one per protocol. Both results
// are checked against the same fixed values instead of against each other, so a mistake shared by
// both still shows.
TEST_F(OfficialSdkCheck, SdksAndOurClientReadTheTranscriptsAlike)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    // The macro is joined to the literal beside it, so the build must define it as a quoted
    // string.
    if (node.isEmpty() || !QFileInfo::exists(QStringLiteral(ORVEX_MODEL_SDK_MODULES "/openai")))
        GTEST_SKIP() << "node or the model SDKs are not installed (./dev test installs them)";

    const QList<Transcript> transcripts{
        written("plain", [](const Json &object) { return Server::event(object); }),
        written("spread-lf", [](const Json &object) { return Server::spreadEvent(object, "\n"); }),
        written("spread-crlf", [](const Json &object) { return Server::spreadEvent(object, "\r\n"); }),
        written("spread-cr", [](const Json &object) { return Server::spreadEvent(object, "\r"); }),
        failedPartWay(),
        undecodablePartWay(),
    };
    QStringList names;
    for (const Transcript &t : transcripts) {
        // The SDK and our client both read this path, so the one script has to answer for both.
        server.script(QStringLiteral("/%1/v1/chat/completions").arg(t.name), {Server::eventStream(t.chat)});
        server.script(QStringLiteral("/%1/v1/responses").arg(t.name), {Server::eventStream(t.responses)});
        server.script(QStringLiteral("/%1/v1/messages").arg(t.name), {Server::eventStream(t.anthropic)});
        names.append(t.name);
    }

    QProcess sdk;
    // Starts from the inherited environment because setProcessEnvironment replaces the whole set
    // for the child.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Adds the installed modules to node's lookup, wherever the script itself lies.
    environment.insert(QStringLiteral("NODE_PATH"), QStringLiteral(ORVEX_MODEL_SDK_MODULES));
    // A proxy set on the developer's machine could otherwise take the requests meant for the local
    // server. Both spellings go, as variable names are case-sensitive on Unix.
    for (const char *proxy : {"HTTP_PROXY", "HTTPS_PROXY", "http_proxy", "https_proxy", "ALL_PROXY", "all_proxy"})
        environment.remove(QString::fromLatin1(proxy));
    sdk.setProcessEnvironment(environment);
    sdk.start(node, QStringList{QStringLiteral(ORVEX_MODEL_SDK_CHECK_SCRIPT), server.baseUrl().toString()} + names);
    // QProcess::waitForFinished would block this thread's event loop, and whatever is served from
    // it. NotRunning is also the state after a failed start; that case is caught below, where the
    // empty output does not parse.
    ASSERT_TRUE(spinUntil([&] { return sdk.state() == QProcess::NotRunning; }, 60000));
    const QByteArray output = sdk.readAllStandardOutput().trimmed();
    // With false as the last argument a parse error gives a discarded value instead of an
    // exception. That value is not an object, so the assertion below reports the raw output and
    // node's error text.
    const Json seen = Json::parse(output.toStdString(), nullptr, false);
    ASSERT_TRUE(seen.is_object()) << output.toStdString() << sdk.readAllStandardError().toStdString();

    const Json toolCall = Json::array({Json{{"name", "read_file"}, {"arguments", {{"path", "a.txt"}}}}});
    // The name picks the protocol's entry in the script's result. The finish values come from
    // different places: finish_reason for chat, stop_reason for anthropic, and for responses the
    // status of the response itself.
    struct Case {
        const char *name;
        AgentApiProtocol protocol;
        const char *callId;
        const char *finish;
    } cases[] = {{"chat", AgentApiProtocol::openAiChat, "call_1", "tool_calls"},
                 {"responses", AgentApiProtocol::openAiResponses, "call_1", "completed"},
                 {"anthropic", AgentApiProtocol::anthropicMessages, "toolu_1", "tool_use"}};
    for (const Transcript &t : transcripts) {
        const std::string transcript = t.name.toStdString();
        for (const Case &c : cases) {
            const std::string where = transcript + " " + c.name;
            // seen is const, so a lookup cannot insert a missing key: the script has to report
            // each transcript name with each protocol.
            const Json &sdkTurn = seen[transcript][c.name];
            // Gives just the base, such as /plain/v1; the client must add the rest, such as
            // /chat/completions, to reach the scripted path.
            AgentSettings settings = settingsFor(c.protocol, QStringLiteral("/%1/v1").arg(t.name));
            settings.model = c.protocol == AgentApiProtocol::anthropicMessages ? "claude-test" : "test-model";
            const ModelCallRecord ours = run(settings, true);
            if (!t.failure.isEmpty()) {
                // Both fail, and where the server gave a message both carry it.
                ASSERT_TRUE(sdkTurn.contains("error")) << where << ": " << sdkTurn.dump();
                // Text that arrived before the failure must not come back as a turn, not even
                // chat's complete "Hello".
                EXPECT_FALSE(ours.turn) << where;
                EXPECT_EQ(ours.failure, t.failure) << where;
                // For undecodable data the wording is each SDK's own, so there it is enough that
                // an error was reported.
                if (t.name == u"error")
                    EXPECT_NE(sdkTurn["error"].get<std::string>().find("Upstream overloaded"), std::string::npos) << where;
                continue;
            }
            ASSERT_FALSE(sdkTurn.contains("error")) << where << ": " << sdkTurn.dump();
            EXPECT_EQ(sdkTurn["content"], "Hello") << where;
            EXPECT_EQ(sdkTurn["finish"], c.finish) << where;
            // ASSERT leaves the whole test at once, which guards the [0] lookups that follow;
            // EXPECT lets the remaining comparisons run.
            ASSERT_EQ(sdkTurn["toolCalls"].size(), 1u) << where;
            EXPECT_EQ(sdkTurn["toolCalls"][0]["id"], c.callId) << where;
            // Compares parsed objects, so the space after the colon in the anthropic pieces makes
            // no difference.
            EXPECT_EQ(sdkTurn["toolCalls"][0]["arguments"], toolCall[0]["arguments"]) << where;

            ASSERT_TRUE(ours.turn) << where << ": " << ours.failure.toStdString();
            EXPECT_EQ(ours.turn->content, QStringLiteral("Hello")) << where;
            EXPECT_EQ(ours.turn->finishReason, QString::fromUtf8(c.finish)) << where;
            ASSERT_EQ(ours.turn->toolCalls.size(), 1) << where;
            // The extra parentheses keep the commas inside the braces from splitting the macro's
            // arguments.
            EXPECT_EQ(ours.turn->toolCalls[0], (AgentToolCall{c.callId, "read_file", Json{{"path", "a.txt"}}})) << where;
        }
        // The anthropic transcript alone has a thinking block, so this runs once per transcript,
        // outside the protocol loop. Its single signature gives a list of one.
        if (t.failure.isEmpty()) {
            EXPECT_EQ(seen[transcript]["anthropic"]["reasoning"], "Need the file.") << transcript;
            EXPECT_EQ(seen[transcript]["anthropic"]["signatures"], Json::array({"sig-1"})) << transcript;
        }
    }
}
