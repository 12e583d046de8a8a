// The Anthropic Messages protocol: headers, thinking budget, history conversion (tool
// results grouped, signed thinking sent back before tool use), stream assembly, errors.
#include "model_client_test_support.h"

#include "agent/model_client/agent_anthropic_messages_protocol.h"

namespace {

using Json = nlohmann::ordered_json;
using Server = FakeModelServer;

const QString kMessagesPath = QStringLiteral("/v1/messages");

// Adds to the shared client fixture a default configuration and a ready-made history. Tests that
// need other settings copy these and change the copy.
class AnthropicTest : public ModelClientTest {
protected:
    // A Claude model name together with high effort switches thinking on, which the history and
    // stream tests depend on. The base class is constructed before this member, so the lambda may
    // call its settingsFor.
    AgentSettings settings = [this] {
        AgentSettings s = settingsFor(AgentApiProtocol::anthropicMessages);
        s.model = "claude-sonnet-4";
        s.reasoningEffort = AgentReasoningEffort::high;
        return s;
    }();

    // A turn that asked for two tools after thinking, answered by both.
    static QList<AgentModelMessage> toolFollowUp()
    {
        AgentModelMessage assistant = message("assistant", "checking");
        assistant.toolCalls = {AgentToolCall{"toolu_1", "read_file", Json{{"path", "a"}}},
                               AgentToolCall{"toolu_2", "list", Json::object()}};
        // The three blocks differ in what decides whether they can be sent back: the first is
        // thinking with a signature, the second is thinking without one, and the third is not a
        // thinking block at all.
        assistant.providerContext = {Json{{"type", "thinking"}, {"thinking", "need both"}, {"signature", "sig-1"}},
                                     Json{{"type", "thinking"}, {"thinking", "unsigned"}},
                                     Json{{"type", "image_generation_call"}, {"id", "ig"}}};
        AgentModelMessage first = message("tool", "A");
        first.toolCallId = "toolu_1";
        AgentModelMessage second = message("tool", "B");
        second.toolCallId = "toolu_2";
        // The text is only blanks, so the image is the sole real content of this message.
        AgentModelMessage picture = message("user", "  ");
        AgentAttachment image;
        image.id = "p";
        image.mimeType = "image/jpeg";
        image.kind = AgentAttachmentKind::image;
        image.base64Data = "/9j/AA==";
        picture.attachments = {image};
        // The order matters: two system messages come first, and both tool results directly follow
        // the assistant turn that asked for them, so that merging and grouping show in the
        // request.
        return {message("system", "rule one"), message("system", "rule two"), message("user", "go"), assistant, first,
                second, picture};
    }
};

} // namespace

TEST_F(AnthropicTest, RequestHeadersAndBody)
{
    server.script(kMessagesPath, {Server::json(Json{{"content", Json::array({Json{{"type", "text"}, {"text", "ok"}}})}})});
    // The token is set on purpose: without it, the later check that no run token header is sent
    // would prove nothing.
    client->setRunToken(QStringLiteral("held"));
    const QList<AgentToolDefinition> tools{{"read_file", "Read", Json{{"type", "object"}}}};
    ASSERT_TRUE(run(settings, false, toolFollowUp(), tools).turn);
    const auto recorded = server.requests().last();
    EXPECT_EQ(pretty(recorded.json()), golden("anthropic_request.json"));
    EXPECT_EQ(recorded.headers.value("anthropic-version"), "2023-06-01");
    EXPECT_EQ(recorded.headers.value("x-api-key"), "sk-test");
    // The key travels in x-api-key alone; a bearer header must not go out beside it.
    EXPECT_FALSE(recorded.headers.contains("authorization"));
    EXPECT_FALSE(recorded.headers.contains("x-orvexdeck-run-token"));

    AgentSettings keyless = settings;
    keyless.apiKey = "";
    // Only the recorded request matters here, so the outcome of the call is not looked at. An
    // empty key must leave the header out altogether instead of sending it blank.
    run(keyless, false);
    EXPECT_FALSE(server.requests().last().headers.contains("x-api-key"));

    // With thinking on, max_tokens is the budget plus 4096 for the answer itself: medium gives
    // 8192 + 4096 = 12288 and ultra 63488 + 4096 = 67584. Low comes to 8192, the same as the value
    // used without thinking. The first row has high effort but no thinking, because the model name
    // does not start with "claude".
    struct Case {
        const char *model;
        AgentReasoningEffort effort;
        int maxTokens;
        int budget; // 0: no thinking, temperature 0.2
    } cases[] = {{"local-model", AgentReasoningEffort::high, 8192, 0}, {"claude-x", AgentReasoningEffort::low, 8192, 4096},
                 {"claude-x", AgentReasoningEffort::medium, 12288, 8192}, {"claude-x", AgentReasoningEffort::xHigh, 36864, 32768},
                 {"claude-x", AgentReasoningEffort::max, 53248, 49152}, {"claude-x", AgentReasoningEffort::ultra, 67584, 63488}};
    for (const Case &c : cases) {
        AgentSettings s = settings;
        s.model = c.model;
        s.reasoningEffort = c.effort;
        // The body is built directly, without a server. The system message is blank, so the field
        // must be absent, not an empty string.
        const Json body = AgentAnthropicMessagesProtocol::requestBody({message("system", " "), message("user", "x")}, s, {});
        EXPECT_EQ(body["max_tokens"], c.maxTokens) << c.model;
        EXPECT_FALSE(body.contains("system"));
        // Thinking and a temperature exclude each other: the API does not accept an altered
        // temperature while thinking is enabled, so exactly one of the two fields may appear.
        if (c.budget == 0) {
            EXPECT_EQ(body["temperature"], 0.2);
            EXPECT_FALSE(body.contains("thinking"));
        } else {
            // Comparing the dumped text also fixes the key order, since ordered_json keeps keys as
            // they were inserted.
            EXPECT_EQ(body["thinking"].dump(), Json({{"type", "enabled"}, {"budget_tokens", c.budget}}).dump());
            EXPECT_FALSE(body.contains("temperature"));
        }
    }
    // Without thinking, thinking blocks are not sent back.
    AgentSettings plain = settings;
    plain.model = "local-model";
    const Json body = AgentAnthropicMessagesProtocol::requestBody(toolFollowUp(), plain, {});
    // System messages are not part of the list, so index 0 is the user's "go" and index 1 the
    // assistant turn. Its first block would be the signed thinking if that were sent; here it is
    // the text "checking".
    EXPECT_EQ(body["messages"][1]["content"][0]["type"], "text");
}

TEST_F(AnthropicTest, StreamAssemblesBlocks)
{
    // Deltas are matched to blocks by index. The input of block 2 is valid JSON only once both
    // pieces are joined. Block 3 has its whole input in the start event and no id, so it is given
    // one from its index, tool-call-3. The delta for index 5 belongs to no started block and adds
    // nothing. Blocks 1 to 3 get no stop event and are still complete at message_stop; the
    // keep-alive and the ping leave no trace.
    server.script(kMessagesPath, {Server::eventStream({
                             Server::event(Json{{"type", "message_start"}, {"message", {{"id", "msg"}, {"stop_reason", nullptr}}}}),
                             Server::event(Json{{"type", "content_block_start"}, {"index", 0}, {"content_block", {{"type", "thinking"}, {"thinking", ""}}}}),
                             Server::event(Json{{"type", "content_block_delta"}, {"index", 0}, {"delta", {{"type", "thinking_delta"}, {"thinking", "hmm"}}}}),
                             Server::event(Json{{"type", "content_block_delta"}, {"index", 0}, {"delta", {{"type", "signature_delta"}, {"signature", "sig-A"}}}}),
                             Server::event(Json{{"type", "content_block_stop"}, {"index", 0}}),
                             Server::keepAlive(),
                             Server::event(Json{{"type", "ping"}}),
                             Server::event(Json{{"type", "content_block_start"}, {"index", 1}, {"content_block", {{"type", "text"}, {"text", ""}}}}),
                             Server::event(Json{{"type", "content_block_delta"}, {"index", 1}, {"delta", {{"type", "text_delta"}, {"text", "Reading"}}}}),
                             Server::event(Json{{"type", "content_block_start"}, {"index", 2}, {"content_block", {{"type", "tool_use"}, {"id", "toolu_A"}, {"name", "read_file"}, {"input", Json::object()}}}}),
                             Server::event(Json{{"type", "content_block_delta"}, {"index", 2}, {"delta", {{"type", "input_json_delta"}, {"partial_json", "{\"path\": \"a"}}}}),
                             Server::event(Json{{"type", "content_block_delta"}, {"index", 2}, {"delta", {{"type", "input_json_delta"}, {"partial_json", ".txt\"}"}}}}),
                             Server::event(Json{{"type", "content_block_start"}, {"index", 3}, {"content_block", {{"type", "tool_use"}, {"name", "list"}, {"input", {{"dir", "/"}}}}}}),
                             Server::event(Json{{"type", "content_block_delta"}, {"index", 5}, {"delta", {{"type", "input_json_delta"}, {"partial_json", "{}"}}}}),
                             Server::event(Json{{"type", "message_delta"}, {"delta", {{"stop_reason", "tool_use"}}}}),
                             Server::event(Json{{"type", "message_stop"}}),
                         })});
    const ModelCallRecord record = run(settings, true);
    ASSERT_TRUE(record.turn) << record.failure.toStdString();
    EXPECT_EQ(record.turn->content, QStringLiteral("Reading"));
    EXPECT_EQ(record.turn->reasoning, QStringLiteral("hmm"));
    // This list holds the pieces reported while the stream ran, unlike the turn's reasoning, which
    // is the joined text. One thinking delta gives one entry.
    EXPECT_EQ(record.reasoning, QStringList{"hmm"});
    EXPECT_EQ(record.turn->finishReason, QStringLiteral("tool_use"));
    EXPECT_EQ(record.turn->toolCalls, (QList<AgentToolCall>{{"toolu_A", "read_file", Json{{"path", "a.txt"}}},
                                                             {"tool-call-3", "list", Json{{"dir", "/"}}}}));
    // The thinking text and its signature arrive in separate deltas but must end up in one block,
    // the form in which toolFollowUp hands thinking back on the next request.
    EXPECT_EQ(record.turn->providerContext,
              (QList<Json>{Json{{"type", "thinking"}, {"thinking", "hmm"}, {"signature", "sig-A"}}}));

    // A stop reason alone is a turn; an error event ends the call with its message.
    server.script(kMessagesPath, {Server::eventStream({Server::event(Json{{"type", "message_delta"}, {"delta", {{"stop_reason", "end_turn"}}}}),
                                                       Server::event(Json{{"type", "message_stop"}})})});
    const ModelCallRecord quiet = run(settings, true);
    ASSERT_TRUE(quiet.turn) << quiet.failure.toStdString();
    EXPECT_EQ(quiet.turn->finishReason, QStringLiteral("end_turn"));
    // The error arrives as an event inside the stream and no message_stop follows it, so the
    // client has to end the call on the event itself.
    server.script(kMessagesPath, {Server::eventStream({Server::event(Json{{"type", "error"}, {"error", {{"type", "overloaded_error"}, {"message", "Overloaded"}}}})})});
    EXPECT_EQ(run(settings, true).failure, QStringLiteral("AgentModelException(Overloaded)"));
}

TEST_F(AnthropicTest, WholeAnswersAndRefusedStreams)
{
    // The tool call has no id and its name is padded with spaces. The name is trimmed, and the id
    // comes from the block's position in the content, index 2, not from the count of tool calls.
    const Json whole{{"content", Json::array({Json{{"type", "thinking"}, {"thinking", "t"}, {"signature", "s"}},
                                              Json{{"type", "text"}, {"text", "answer"}},
                                              Json{{"type", "tool_use"}, {"name", " list "}, {"input", {{"dir", "/"}}}}})},
                     {"stop_reason", "tool_use"}};
    // The first answer refuses the request with a message about streaming, and the client then
    // repeats the call and accepts a whole JSON answer. The request count of two below confirms
    // that it asked exactly once more.
    server.script(kMessagesPath, {Server::json(Json{{"type", "error"}, {"error", {{"type", "invalid_request_error"}, {"message", "stream: unsupported"}}}}, 400),
                          Server::json(whole)});
    const ModelCallRecord record = run(settings, true);
    ASSERT_TRUE(record.turn) << record.failure.toStdString();
    EXPECT_EQ(server.requests().size(), 2);
    // A whole answer is reported through the same lists as a stream, with each text as a single
    // piece, so a caller that shows progress misses nothing after the fallback.
    EXPECT_EQ(record.reasoning, QStringList{"t"});
    EXPECT_EQ(record.content, QStringList{"answer"});
    EXPECT_EQ(record.turn->toolCalls, (QList<AgentToolCall>{{"tool-call-2", "list", Json{{"dir", "/"}}}}));
    EXPECT_EQ(record.turn->providerContext, (QList<Json>{Json{{"type", "thinking"}, {"thinking", "t"}, {"signature", "s"}}}));
}

TEST_F(AnthropicTest, EventsOverSeveralLinesAndFailuresPartWay)
{
    const auto input = [](const char *piece) {
        return Json{{"type", "content_block_delta"}, {"index", 1}, {"delta", {{"type", "input_json_delta"}, {"partial_json", piece}}}};
    };
    // This beginning is used for the successful streams and for the failing ones, so text has
    // already been delivered when a failure occurs.
    const QList<Server::Piece> opening{
        Server::event(Json{{"type", "message_start"}, {"message", {{"id", "msg"}, {"stop_reason", nullptr}}}}),
        Server::event(Json{{"type", "content_block_start"}, {"index", 0}, {"content_block", {{"type", "text"}, {"text", ""}}}}),
        Server::event(Json{{"type", "content_block_delta"}, {"index", 0}, {"delta", {{"type", "text_delta"}, {"text", "Reading"}}}})};
    // The path arrives in three deltas and the middle one spreads over several data lines.
    for (const QByteArray lineEnd : {"\n", "\r\n", "\r"}) {
        // The event stream format allows each of the three line ends, and data lines of one event
        // belong together until a blank line. The pieces "src/", "agent/model_" and "client.cpp"
        // join to one path, so losing or splitting the middle event would spoil the tool input.
        // The stop reason is spread over lines as well, which the finishReason check covers.
        server.script(kMessagesPath,
                      {Server::eventStream(opening + QList<Server::Piece>{
                           Server::event(Json{{"type", "content_block_start"}, {"index", 1},
                                              {"content_block", {{"type", "tool_use"}, {"id", "toolu_1"}, {"name", "read_file"}, {"input", Json::object()}}}}),
                           Server::event(input("{\"path\": \"src/")), Server::spreadEvent(input("agent/model_"), lineEnd),
                           Server::event(input("client.cpp\"}")), Server::event(Json{{"type", "content_block_stop"}, {"index", 1}}),
                           Server::spreadEvent(Json{{"type", "message_delta"}, {"delta", {{"stop_reason", "tool_use"}}}}, lineEnd),
                           Server::event(Json{{"type", "message_stop"}})})});
        const ModelCallRecord record = run(settings, true);
        // The line end is printed in hex because it would be invisible in a failure message; \r\n
        // shows as 0d0a.
        ASSERT_TRUE(record.turn) << lineEnd.toHex().toStdString() << ": " << record.failure.toStdString();
        EXPECT_EQ(record.turn->toolCalls, (QList<AgentToolCall>{{"toolu_1", "read_file", Json{{"path", "src/agent/model_client.cpp"}}}}))
            << lineEnd.toHex().toStdString();
        EXPECT_EQ(record.turn->finishReason, QStringLiteral("tool_use"));
    }

    // An error event, in JSON or in plain words, or an event that cannot be decoded ends
    // the turn with the server's message: what had streamed is not a turn.
    const Json overloaded{{"type", "error"}, {"error", {{"type", "overloaded_error"}, {"message", "Overloaded"}}}};
    // When the data of an error event is not JSON, its words become the message as they stand. The
    // undecodable event breaks off after a comma, so the client reports its own fixed text for
    // invalid JSON.
    const QList<PartWayFailure> cases{
        {"error event", Server::event(overloaded), "AgentModelException(Overloaded)"},
        {"error event over several lines", Server::spreadEvent(overloaded, "\r\n"), "AgentModelException(Overloaded)"},
        {"error event in plain words", Server::raw("event: error\ndata: Internal server error\n\n"),
         "AgentModelException(Internal server error)"},
        {"undecodable event", Server::raw("event: content_block_delta\ndata: {\"type\": \"content_block_delta\",\n\n"),
         "AgentModelException(模型服务返回了无效 JSON。)"},
    };
    // The closing events handed over here would make a valid turn by themselves, as a stop reason
    // alone is enough. A client that skipped the failure and read on could therefore mistake the
    // stream for a success.
    expectFailuresPartWay(kMessagesPath, settings, opening, cases,
                          {Server::event(Json{{"type", "message_delta"}, {"delta", {{"stop_reason", "end_turn"}}}}),
                           Server::event(Json{{"type", "message_stop"}})},
                          {"Reading"});
}

TEST_F(AnthropicTest, AStreamCutBeforeMessageStopFailsAndItsToolCallIsNotReturned)
{
    const auto event = [](const Json &object) { return Server::event(object); };
    // Each event is paired with the answer text it adds, and with an empty string when it adds
    // none.
    const QList<TurnEvent> text{
        {event(Json{{"type", "message_start"}, {"message", {{"id", "msg"}, {"stop_reason", nullptr}}}}), ""},
        {event(Json{{"type", "content_block_start"}, {"index", 0}, {"content_block", {{"type", "text"}, {"text", ""}}}}), ""},
        {event(Json{{"type", "content_block_delta"}, {"index", 0}, {"delta", {{"type", "text_delta"}, {"text", "Hello"}}}}), "Hello"},
        {event(Json{{"type", "content_block_delta"}, {"index", 0}, {"delta", {{"type", "text_delta"}, {"text", ", world"}}}}), ", world"},
        {event(Json{{"type", "content_block_stop"}, {"index", 0}}), ""},
        {event(Json{{"type", "message_delta"}, {"delta", {{"stop_reason", "end_turn"}}}}), ""},
        {event(Json{{"type", "message_stop"}}), ""},
    };
    // Index 6 is message_stop, the event that closes the turn. The stop reason comes just before
    // it at index 5, so even a stream cut between the two has to fail, although its text is
    // already complete.
    const std::optional<AgentModelTurn> answered = expectCutsBeforeCloseFail(kMessagesPath, settings, text, 6);
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->content, QStringLiteral("Hello, world"));

    // The two input pieces form complete JSON by index 3 and the block is closed at index 4, so
    // the call looks ready well before the turn ends. Returning it from a cut stream could let a
    // file be written for a turn the server never finished. Tool input adds no answer text, hence
    // the empty strings throughout.
    const QList<TurnEvent> toolCall{
        {event(Json{{"type", "message_start"}, {"message", {{"id", "msg"}, {"stop_reason", nullptr}}}}), ""},
        {event(Json{{"type", "content_block_start"}, {"index", 0},
                    {"content_block", {{"type", "tool_use"}, {"id", "toolu_1"}, {"name", "write_file"}, {"input", Json::object()}}}}), ""},
        {event(Json{{"type", "content_block_delta"}, {"index", 0}, {"delta", {{"type", "input_json_delta"}, {"partial_json", "{\"path\":\"a.txt\","}}}}), ""},
        {event(Json{{"type", "content_block_delta"}, {"index", 0}, {"delta", {{"type", "input_json_delta"}, {"partial_json", "\"content\":\"hi\"}"}}}}), ""},
        {event(Json{{"type", "content_block_stop"}, {"index", 0}}), ""},
        {event(Json{{"type", "message_delta"}, {"delta", {{"stop_reason", "tool_use"}}}}), ""},
        {event(Json{{"type", "message_stop"}}), ""},
    };
    const std::optional<AgentModelTurn> called = expectCutsBeforeCloseFail(kMessagesPath, settings, toolCall, 6);
    ASSERT_TRUE(called);
    EXPECT_EQ(called->toolCalls, (QList<AgentToolCall>{{"toolu_1", "write_file", Json{{"path", "a.txt"}, {"content", "hi"}}}}));
}
