// The Chat Completions protocol against the fake service: request body and headers,
// streamed assembly with tool-call previews, whole answers, fallback and errors.
#include "model_client_test_support.h"

#include "agent/model_client/agent_chat_completions_protocol.h"

namespace {

using Json = nlohmann::ordered_json;
using ms = std::chrono::milliseconds;
using Server = FakeModelServer;

// The settings hold an endpoint that ends in /v1, so the client has to add the rest of this path
// itself before a scripted response can reach it.
const QString kChatCompletionsPath = QStringLiteral("/v1/chat/completions");

// A null finishReason leaves the member out instead of writing null, which is how a chunk in the
// middle of a stream looks. chunk({{"content", "ok"}}) gives
// {"choices":[{"index":0,"delta":{"content":"ok"}}]}.
Json chunk(const Json &delta, const Json &finishReason = nullptr)
{
    Json choice{{"index", 0}, {"delta", delta}};
    if (!finishReason.is_null())
        choice["finish_reason"] = finishReason;
    // Json::array() is spelled out because a bare brace list may be read by nlohmann as an object
    // or a copy rather than as a list of one element.
    return Json{{"choices", Json::array({choice})}};
}

// Unlike chunk(), this writes finish_reason even when it is null. The "empty turn" case relies on
// that: it passes nullptr to get a whole answer with no stop reason.
Json answer(const Json &message, const Json &finishReason = "stop")
{
    return Json{{"choices", Json::array({Json{{"index", 0}, {"message", message}, {"finish_reason", finishReason}}})}};
}

class ChatCompletionsTest : public ModelClientTest {
protected:
    // The base class and its server are constructed before this initialiser runs, so settingsFor()
    // can already read the server's address. The model and key it fills in have spaces around
    // them, which is why the header check below expects the trimmed "Bearer sk-test".
    AgentSettings settings = settingsFor(AgentApiProtocol::openAiChat);

    // One message for each role, so a single request body shows how the protocol writes a system
    // text, a user message with an image, an assistant message that has a tool call but no text,
    // and a tool result.
    QList<AgentModelMessage> history() const
    {
        AgentModelMessage user = message("user", "look");
        AgentAttachment image;
        image.id = "img";
        image.name = "a.png";
        image.mimeType = "image/png";
        image.kind = AgentAttachmentKind::image;
        image.base64Data = "iVBORw0KGgo=";
        // Matches the data above: twelve base64 characters with one pad character stand for eight
        // bytes.
        image.size = 8;
        user.attachments = {image};
        AgentModelMessage assistant = message("assistant", "");
        assistant.toolCalls = {AgentToolCall{"call_1", "read_file", Json{{"path", "a.txt"}}}};
        AgentModelMessage tool = message("tool", "contents");
        // Must equal the id of the assistant's call above, because that id is what ties a tool
        // result to its call.
        tool.toolCallId = "call_1";
        tool.name = "read_file";
        return {message("system", "be brief"), user, assistant, tool};
    }
    static QList<AgentToolDefinition> tools()
    {
        return {AgentToolDefinition{"read_file", "Read a file",
                                    Json{{"type", "object"}, {"properties", {{"path", {{"type", "string"}}}}}}}};
    }
};

} // namespace

TEST_F(ChatCompletionsTest, RequestBodyAndHeaders)
{
    server.script(kChatCompletionsPath, {Server::json(answer(Json{{"role", "assistant"}, {"content", "ok"}}))});
    // The assertion stops the test when the call fails, so the lines below read a request that
    // belongs to a completed call.
    ASSERT_TRUE(run(settings, false, history(), tools()).turn);
    const FakeModelServer::Recorded plain = server.requests().last();
    // The two sides are compared as text, so indentation and member order count as well as values.
    // golden() returns an empty array when the file can't be opened, so a missing file shows up
    // here as a mismatch.
    EXPECT_EQ(pretty(plain.json()), golden("chat_request.json"));
    EXPECT_EQ(plain.headers.value("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(plain.headers.value("accept"), "application/json");
    EXPECT_EQ(plain.headers.value("authorization"), "Bearer sk-test");

    server.script(kChatCompletionsPath, {Server::eventStream({Server::event(chunk({{"content", "ok"}})), Server::done()})});
    AgentSettings keyless = settings;
    // A key made of spaces has to count as no key: the request then goes out without an
    // authorization header, not with an empty bearer value.
    keyless.apiKey = "  ";
    ASSERT_TRUE(run(keyless, true, history(), tools()).turn);
    const FakeModelServer::Recorded streamed = server.requests().last();
    Json expected = plain.json();
    // ordered_json keeps insertion order, so the new member lands at the end of the object.
    // Comparing the dumps therefore checks where "stream" stands, not just that it is there.
    expected["stream"] = true;
    EXPECT_EQ(streamed.json().dump(), expected.dump()) << "the streamed body only adds stream, last";
    EXPECT_EQ(streamed.headers.value("accept"), "text/event-stream");
    EXPECT_FALSE(streamed.headers.contains("authorization"));

    // No tools: no "tools" member at all.
    run(settings, false);
    // The turn of that call is left unchecked because the recorded request is what matters. run()
    // was given no tools, and the member must be absent rather than an empty array.
    EXPECT_FALSE(server.requests().last().json().contains("tools"));
}

TEST_F(ChatCompletionsTest, StreamedTextReasoningAndToolCalls)
{
    // The opening event has usage but an empty choices list; it must neither add to the turn nor
    // end it. The events after it give reasoning under two member names and text as an array of
    // parts, so each form has to be recognised.
    server.script(kChatCompletionsPath, {Server::eventStream({
                             Server::event(Json{{"choices", Json::array()}, {"usage", {{"total_tokens", 3}}}}),
                             Server::event(chunk({{"reasoning_content", "think "}})),
                             Server::event(chunk({{"reasoning", Json::array({Json{{"text", "more"}}})}})),
                             Server::event(chunk({{"content", Json::array({Json{{"text", "a"}}, Json{{"text", "b"}}})}})),
                             // No index: its position (0) is the key; later index 0 continues it.
                             Server::event(chunk({{"tool_calls", Json::array({Json{{"id", "call_a"},
                                                                                    {"function", {{"name", "read_file"}, {"arguments", "{\"pa"}}}}})}})),
                             Server::event(chunk({{"tool_calls", Json::array({Json{{"index", 0},
                                                                                    {"function", {{"arguments", "th\":\"x\"}"}}}}})}})),
                             // Index 1: no id, its name arrives twice and is replaced.
                             Server::event(chunk({{"tool_calls", Json::array({Json{{"index", 1}, {"function", {{"name", "run"}}}}})}})),
                             Server::event(chunk({{"tool_calls", Json::array({Json{{"index", 1}, {"function", {{"name", "run_command"}, {"arguments", "not json"}}}}})}})),
                             // Index 2 never gets a name.
                             Server::event(chunk({{"tool_calls", Json::array({Json{{"index", 2}, {"function", {{"arguments", "{}"}}}}, "skipped"})}})),
                             Server::event(chunk(Json::object(), "tool_calls")),
                             Server::done(),
                         })});
    const ModelCallRecord record = run(settings, true, history(), tools());
    ASSERT_TRUE(record.turn) << record.failure.toStdString();
    EXPECT_EQ(record.turn->content, QStringLiteral("ab"));
    // The two text parts came in one event, so the callback gets them joined as a single "ab" and
    // not as two pieces.
    EXPECT_EQ(record.content, QStringList{"ab"});
    EXPECT_EQ(record.turn->reasoning, QStringLiteral("think more"));
    // Reasoning came in two events and is handed on as two pieces, while the turn holds them
    // joined.
    EXPECT_EQ(record.reasoning, (QStringList{"think ", "more"}));
    EXPECT_EQ(record.turn->finishReason, QStringLiteral("tool_calls"));
    // Index 2 had arguments but no name, so it is dropped, and the plain string "skipped" beside
    // it is ignored. Asserting the size first keeps the two element reads below in range.
    ASSERT_EQ(record.turn->toolCalls.size(), 2);
    // The argument fragments are joined before they are decoded: {"pa followed by th":"x"} gives
    // {"path":"x"}.
    EXPECT_EQ(record.turn->toolCalls[0], (AgentToolCall{"call_a", "read_file", Json{{"path", "x"}}}));
    // A call without an id gets one made from its index, here tool-call-1. Its second name
    // replaced the first instead of being appended, and arguments that are not JSON become an
    // empty object.
    EXPECT_EQ(record.turn->toolCalls[1], (AgentToolCall{"tool-call-1", "run_command", Json::object()}));
    using Preview = std::tuple<qint64, QString, QString>;
    // Each preview carries the arguments gathered so far as raw text, not the newest fragment, so
    // half-written or invalid JSON appears unchanged. Index 2 has no preview because it never got
    // a name.
    EXPECT_EQ(record.previews, (QList<Preview>{{0, "read_file", "{\"pa"},
                                               {0, "read_file", "{\"path\":\"x\"}"},
                                               {1, "run", ""},
                                               {1, "run_command", "not json"}}));
}

TEST_F(ChatCompletionsTest, WholeAnswers)
{
    // A JSON answer to a streamed request is decoded whole and never replayed to callbacks.
    server.script(kChatCompletionsPath, {Server::json(answer(
                             Json{{"role", "assistant"},
                                  {"content", "done"},
                                  {"reasoning", {{"summary", Json::array({"s1", Json{{"content", "s2"}}})}}},
                                  {"tool_calls", Json::array({Json{{"function", {{"name", " read_file "}, {"arguments", "{\"path\":\"b\"}"}}}},
                                                              Json{{"id", "c2"}, {"function", {{"name", " "}}}}})}}))});
    const ModelCallRecord record = run(settings, true);
    ASSERT_TRUE(record.turn) << record.failure.toStdString();
    EXPECT_EQ(record.turn->content, QStringLiteral("done"));
    // Reasoning may be an object whose summary mixes plain strings with objects that hold a
    // content member; both kinds are joined in order, "s1" then "s2".
    EXPECT_EQ(record.turn->reasoning, QStringLiteral("s1s2"));
    // The first call has its name trimmed and gets the id tool-call-0 from its position. The
    // second has an id, but its name is blank once trimmed, so it is left out.
    EXPECT_EQ(record.turn->toolCalls, (QList<AgentToolCall>{{"tool-call-0", "read_file", Json{{"path", "b"}}}}));
    EXPECT_TRUE(record.content.isEmpty());
    EXPECT_TRUE(record.reasoning.isEmpty());

    // A stop reason alone is a turn.
    server.script(kChatCompletionsPath, {Server::json(answer(Json{{"content", nullptr}}, "length"))});
    // Content is null here, yet the call succeeds because finish_reason is "length". The "empty
    // turn" case in the next test has blank content and a null reason, and fails.
    const ModelCallRecord empty = run(settings, false);
    ASSERT_TRUE(empty.turn) << empty.failure.toStdString();
    EXPECT_EQ(empty.turn->finishReason, QStringLiteral("length"));
}

TEST_F(ChatCompletionsTest, FailuresWithExactTexts)
{
    struct Case {
        const char *name;
        Server::Response response;
        bool streamed;
        // The text form of the exception, type name included, so a case fails when the right
        // message comes from the wrong exception type.
        const char *failure;
    } cases[] = {
        {"html error page", [] { auto r = Server::json({}, 502); r.pieces = {Server::raw("<html>bad gateway</html>")}; return r; }(),
         false, "AgentModelException(模型服务返回了无效 JSON。)"},
        {"html error page, streamed", [] { auto r = Server::json({}, 502); r.pieces = {Server::raw("<html>bad gateway</html>")}; return r; }(),
         true, "AgentModelException(模型服务返回了无效 JSON。)"},
        {"server message", Server::json(Json{{"error", {{"message", "rate limited"}}}}, 429), false, "AgentModelException(rate limited)"},
        {"top-level message", Server::json(Json{{"message", "bad key"}}, 401), true, "AgentModelException(bad key)"},
        {"no message", Server::json(Json{{"error", {{"type", "x"}}}}, 500), true, "AgentModelException(模型服务暂时不可用，请稍后重试。)"},
        {"500 about streams is not retried", Server::json(Json{{"error", {{"message", "stream failed"}}}}, 500), true,
         "AgentModelException(stream failed)"},
        {"404 about something else", Server::json(Json{{"error", {{"message", "model not found"}}}}, 404), true,
         "AgentModelException(model not found)"},
        {"no choices", Server::json(Json{{"choices", Json::array()}}), false, "AgentModelException(模型服务返回了无法识别的结果。)"},
        {"no message", Server::json(Json{{"choices", Json::array({Json{{"delta", {}}}})}}), false,
         "AgentModelException(模型服务没有返回 assistant 消息。)"},
        {"empty turn", Server::json(answer(Json{{"content", " "}}, nullptr)), false,
         "AgentModelException(模型连接中断：这一轮没有收到任何内容。)"},
    };
    for (const Case &c : cases) {
        server.script(kChatCompletionsPath, {c.response});
        // Recorded requests add up over the cases, so the count is taken just before each call. A
        // growth of exactly one proves that the streamed cases were not sent again as plain
        // requests, even where the message mentions streams.
        const qsizetype before = server.requests().size();
        EXPECT_EQ(run(settings, c.streamed).failure, QString::fromUtf8(c.failure)) << c.name;
        EXPECT_EQ(server.requests().size(), before + 1) << c.name;
    }
    AgentSettings bad = settings;
    // The space makes the host invalid, so the expected text is the one about the address and not
    // a connection failure.
    bad.endpoint = "http://exa mple.com";
    EXPECT_EQ(run(bad, true).failure, QStringLiteral("AgentModelException(模型地址格式不正确，请填写 http:// 或 https:// 地址。)"));
}

TEST_F(ChatCompletionsTest, RefusedStreamIsRetriedOncePlain)
{
    // The responses are used in order: the refusal answers the streamed request and the second
    // answers the retry. A retry needs both a fitting status and a message about streaming; the
    // 500 and "model not found" cases above each lack one of them.
    server.script(kChatCompletionsPath, {Server::json(Json{{"error", {{"message", "Stream unsupported for this model"}}}}, 404),
                          Server::json(answer(Json{{"content", "plain answer"}}))});
    const ModelCallRecord record = run(settings, true, history(), tools());
    ASSERT_TRUE(record.turn) << record.failure.toStdString();
    EXPECT_EQ(record.turn->content, QStringLiteral("plain answer"));
    // The caller asked for streaming, but the text came from the plain retry, so it is found in
    // the turn alone and no piece reaches the callback.
    EXPECT_TRUE(record.content.isEmpty());
    ASSERT_EQ(server.requests().size(), 2);
    const auto retry = server.requests()[1];
    EXPECT_EQ(retry.headers.value("accept"), "application/json");
    EXPECT_FALSE(retry.json().contains("stream"));
    // Cutting the 14 characters of ,"stream":true out of the first body must give the second one
    // exactly. If that text is missing, find() returns npos and replace() throws, so the test
    // fails in that case too.
    EXPECT_EQ(retry.json().dump(), server.requests()[0].json().dump().replace(
                                       server.requests()[0].json().dump().find(",\"stream\":true"), 14, ""));

    // The retry's own failure is final.
    server.script(kChatCompletionsPath, {Server::json(Json{{"error", {{"message", "SSE disabled"}}}}, 400),
                          Server::json(Json{{"error", {{"message", "still no"}}}}, 400)});
    EXPECT_EQ(run(settings, true).failure, QStringLiteral("AgentModelException(still no)"));
    // Two requests from the first call and two from this one. A fifth would mean that the plain
    // retry had itself been retried, although its message no longer speaks of streaming.
    EXPECT_EQ(server.requests().size(), 4);
}

TEST_F(ChatCompletionsTest, EventsOverSeveralLinesAndFailuresPartWay)
{
    const auto arguments = [](const Json &call) { return chunk({{"tool_calls", Json::array({call})}}); };
    const Json reading = chunk({{"content", "Reading"}});
    // The path arrives in three chunks and the middle one spreads over several data lines.
    for (const QByteArray lineEnd : {"\n", "\r\n", "\r"}) {
        // Both a fragment of the arguments and the closing chunk are spread over lines, so the
        // pieces of one event must be joined again before its JSON is decoded, whichever line end
        // is used.
        server.script(kChatCompletionsPath,
                      {Server::eventStream({Server::event(reading),
                                            Server::event(arguments({{"index", 0}, {"id", "call_1"},
                                                                     {"function", {{"name", "read_file"}, {"arguments", "{\"path\": \"src/"}}}})),
                                            Server::spreadEvent(arguments({{"index", 0}, {"function", {{"arguments", "agent/model_"}}}}), lineEnd),
                                            Server::event(arguments({{"index", 0}, {"function", {{"arguments", "client.cpp\"}"}}}})),
                                            Server::spreadEvent(chunk(Json::object(), "tool_calls"), lineEnd), Server::done()})});
        const ModelCallRecord record = run(settings, true, history(), tools());
        ASSERT_TRUE(record.turn) << lineEnd.toHex().toStdString() << ": " << record.failure.toStdString();
        // "src/", "agent/model_" and "client.cpp" come from three events and must join without a
        // gap or a stray line break.
        EXPECT_EQ(record.turn->toolCalls, (QList<AgentToolCall>{{"call_1", "read_file", Json{{"path", "src/agent/model_client.cpp"}}}}))
            << lineEnd.toHex().toStdString();
        EXPECT_EQ(record.turn->finishReason, QStringLiteral("tool_calls"));
    }

    // A chunk that reports an error, or cannot be decoded, ends the turn: what had
    // streamed is not a turn, and nothing after it is read.
    const QList<PartWayFailure> cases{
        {"error object", Server::event(Json{{"error", {{"message", "Upstream overloaded"}, {"type", "server_error"}}}}),
         "AgentModelException(Upstream overloaded)"},
        {"error object over several lines", Server::spreadEvent(Json{{"error", {{"message", "Upstream overloaded"}, {"code", 502}}}}, "\r\n"),
         "AgentModelException(Upstream overloaded)"},
        {"error as text", Server::event(Json{{"error", "rate limited"}}), "AgentModelException(rate limited)"},
        {"error without a message", Server::event(Json{{"error", {{"code", 500}}}}), "AgentModelException(模型服务未能完成响应。)"},
        {"undecodable chunk", Server::raw("data: {\"choices\":[{\"delta\":{\"content\":\"x\"}\n\n"),
         "AgentModelException(模型服务返回了无效 JSON。)"},
    };
    // The events after each failing piece hold more text and a stop reason. A reader that carried
    // on would return a turn and stream "more", so expecting just "Reading" proves that it
    // stopped.
    expectFailuresPartWay(kChatCompletionsPath, settings, {Server::event(reading)}, cases,
                          {Server::event(chunk({{"content", "more"}}, "stop")), Server::done()}, {"Reading"});
}

TEST_F(ChatCompletionsTest, AStreamCutBeforeItsFinishReasonFailsAndItsToolCallIsNotReturned)
{
    // The string beside each event is what that event adds to the streamed text; the role, finish
    // and [DONE] events add nothing.
    const QList<TurnEvent> text{
        {Server::event(chunk({{"role", "assistant"}, {"content", ""}})), ""},
        {Server::event(chunk({{"content", "Hello"}})), "Hello"},
        {Server::event(chunk({{"content", ", world"}})), ", world"},
        {Server::event(chunk(Json::object(), "stop")), ""},
        {Server::done(), ""},
    };
    // 3 is the position of the event with the finish reason. Cuts after 0 to 3 events leave it out
    // and must fail; cuts after 4 or 5 include it and give a turn, so [DONE] is not needed once a
    // finish reason has arrived.
    const std::optional<AgentModelTurn> answered = expectCutsBeforeCloseFail(kChatCompletionsPath, settings, text, 3);
    // The result stays empty when the uncut stream gave no turn, so it is checked before it is
    // dereferenced.
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->content, QStringLiteral("Hello, world"));

    const auto call = [](const Json &element) { return chunk({{"tool_calls", Json::array({element})}}); };
    const QList<TurnEvent> toolCall{
        {Server::event(chunk({{"role", "assistant"}})), ""},
        {Server::event(call({{"index", 0}, {"id", "call_1"}, {"type", "function"},
                             {"function", {{"name", "write_file"}, {"arguments", ""}}}})), ""},
        {Server::event(call({{"index", 0}, {"function", {{"arguments", "{\"path\":\"a.txt\","}}}})), ""},
        {Server::event(call({{"index", 0}, {"function", {{"arguments", "\"content\":\"hi\"}"}}}})), ""},
        {Server::event(chunk(Json::object(), "tool_calls")), ""},
        {Server::done(), ""},
    };
    // The finish reason is at position 4. After a cut at 4 the arguments are already complete
    // JSON, yet the call must still fail, so that a tool is not run from an answer that was never
    // finished.
    const std::optional<AgentModelTurn> called = expectCutsBeforeCloseFail(kChatCompletionsPath, settings, toolCall, 4);
    ASSERT_TRUE(called);
    EXPECT_EQ(called->toolCalls, (QList<AgentToolCall>{{"call_1", "write_file", Json{{"path", "a.txt"}, {"content", "hi"}}}}));
}
