// The Responses protocol: body with provider tools and images, stream assembly of text,
// reasoning, function calls and provider tool items, the final response, and errors.
#include "model_client_test_support.h"

#include "agent/artifacts/agent_generated_image_attachments.h"
#include "agent/model_client/agent_responses_protocol.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>

namespace {

using Json = nlohmann::ordered_json;
using Server = FakeModelServer;

// Tests queue replies for this path, run the client against the fake server and check the returned
// record or the captured requests. Where no transport is needed they call AgentResponsesProtocol's
// requestBody and providerToolFromItem directly.
const QString kResponsesPath = QStringLiteral("/v1/responses");

// The data is already Base64 text and is stored unchanged. The name comes from the id ("g1"
// becomes "g1.png"), while size stays 4 whatever is passed.
AgentAttachment image(const QString &id, const QByteArray &data)
{
    AgentAttachment attachment;
    attachment.id = id;
    attachment.name = id + ".png";
    attachment.mimeType = "image/png";
    attachment.kind = AgentAttachmentKind::image;
    attachment.base64Data = data;
    attachment.size = 4;
    return attachment;
}

// A PNG whose Base64 form is far beyond the display cut.
QByteArray noisyPngBase64()
{
    // Noise hardly compresses: 160 x 160 pixels at 3 colour bytes is 76,800 bytes, so roughly
    // 102,000 characters of Base64 against a cut at 20,000. A plain picture of this size could
    // shrink below the cut. The fixed seed gives the same pixels on every run.
    QImage picture(160, 160, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, random.generate());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes.toBase64();
}

class ResponsesTest : public ModelClientTest {
protected:
    // Runs while the fixture is built, after the base class is ready. GoogleTest builds a new
    // fixture for each test, and tests that need other settings change a copy of this one.
    AgentSettings settings = [this] {
        AgentSettings s = settingsFor(AgentApiProtocol::openAiResponses);
        s.model = "gpt-5.4";
        s.reasoningEffort = AgentReasoningEffort::xHigh;
        return s;
    }();
};

} // namespace

// One full request is compared with a stored golden file; the single rules for tools, include and
// reasoning are then checked on bodies built without the server.
TEST_F(ResponsesTest, RequestBodyCarriesHistoryImagesAndProviderTools)
{
    // The history mixes what has to be translated: an assistant message with both pictures and a
    // call, a tool reply tied to that call by the id "call_1", and a later user message with its
    // own picture.
    AgentModelMessage generated = message("assistant", "here are pictures");
    generated.attachments = {image("g1", "AAAA"), image("g2", "BBBB"), image("g3", "CCCC")};
    generated.toolCalls = {AgentToolCall{"call_1", "list", Json{{"dir", "/"}}}};
    AgentModelMessage reply = message("tool", "a b");
    reply.toolCallId = "call_1";
    AgentModelMessage user = message("user", "edit the first");
    user.attachments = {image("u1", "DDDD")};
    const QList<AgentModelMessage> history{message("system", "sys"), message("user", "draw"), generated, reply, user,
                                           message("user", "again")};
    AgentSettings withTools = settings;
    withTools.providerTools = {AgentProviderTool::imageGeneration, AgentProviderTool::codeInterpreter,
                               AgentProviderTool::fileSearch, AgentProviderTool::webSearch};
    // File search needs a store id to appear in the request at all; the first case of the table
    // below shows it dropped without one.
    withTools.fileSearchVectorStoreIds = {"vs_1"};
    const QList<AgentToolDefinition> tools{{"list", "List a folder", Json{{"type", "object"}}}};
    // The reply only has to be one the client accepts, because the check is on what was sent. The
    // ASSERT on the turn stops the test before last() is used after a failed run.
    server.script(kResponsesPath, {Server::json(Json{{"output_text", "ok"}, {"status", "completed"}})});
    ASSERT_TRUE(run(withTools, false, history, tools).turn);
    EXPECT_EQ(pretty(server.requests().last().json()), golden("responses_request.json"));

    // Each case turns on one rule. The same code interpreter setting gives a tool at
    // api.openai.com and none at another host, web search also asks for its sources through
    // "include", and the summary is "detailed" for high effort but "auto" for low and medium.
    struct Case {
        const char *name;
        QList<AgentProviderTool> tools;
        QStringList storeIds;
        QString endpoint;
        AgentReasoningEffort effort;
        const char *expectedTools; // the "tools" member, or "" when absent
        const char *expectedInclude;
        const char *expectedReasoning;
    } cases[] = {
        {"file search without stores", {AgentProviderTool::fileSearch}, {}, "http://127.0.0.1/v1",
         AgentReasoningEffort::medium, "", "", R"({"effort":"medium","summary":"auto"})"},
        {"web search alone", {AgentProviderTool::webSearch}, {}, "http://127.0.0.1/v1", AgentReasoningEffort::high,
         R"([{"type":"web_search"}])", R"(["web_search_call.action.sources"])", R"({"effort":"high","summary":"detailed"})"},
        {"code interpreter at OpenAI", {AgentProviderTool::codeInterpreter}, {}, "https://api.openai.com/v1",
         AgentReasoningEffort::low, R"([{"type":"code_interpreter","container":{"type":"auto"}}])", "",
         R"({"effort":"low","summary":"auto"})"},
        {"code interpreter elsewhere", {AgentProviderTool::codeInterpreter}, {}, "https://gateway.example/api/ai/v1",
         AgentReasoningEffort::low, "", "", R"({"effort":"low","summary":"auto"})"},
    };
    for (const Case &c : cases) {
        AgentSettings s = settings;
        s.providerTools = c.tools;
        s.fileSearchVectorStoreIds = c.storeIds;
        s.endpoint = c.endpoint;
        s.reasoningEffort = c.effort;
        // The body is built without sending anything, so the endpoints in the table need not be
        // reachable.
        const Json body = AgentResponsesProtocol::requestBody({message("user", "x")}, s, {});
        // The body is const, so a member must be known to exist before [] reads it; "reasoning" is
        // read unchecked and has to be present in every case. Comparing dumps also fixes the
        // member order, since this Json type keeps insertion order.
        EXPECT_EQ(body.contains("tools") ? body["tools"].dump() : "", c.expectedTools) << c.name;
        EXPECT_EQ(body.contains("include") ? body["include"].dump() : "", c.expectedInclude) << c.name;
        EXPECT_EQ(body["reasoning"].dump(), c.expectedReasoning) << c.name;
    }
    // The effort is still xHigh here and only the model name differs, so it is the name that keeps
    // "reasoning" out of the body.
    AgentSettings noEffort = settings;
    noEffort.model = "local-llama";
    EXPECT_FALSE(AgentResponsesProtocol::requestBody({}, noEffort, {}).contains("reasoning"));
}

// Covers how pieces find their item: by output index, by item id, or by the id of a provider item
// seen before.
TEST_F(ResponsesTest, StreamAssemblesCallsAndProviderItems)
{
    // The completed event carries an empty output list, so everything asserted below must have
    // been gathered from the earlier events and must survive that empty list. For the first call,
    // the deltas {"path": and "a"} join to {"path":"a"}.
    server.script(kResponsesPath, {Server::eventStream({
                             Server::event(Json{{"type", "response.created"}, {"response", {{"status", "in_progress"}}}}),
                             Server::event(Json{{"type", "response.reasoning_summary_text.delta"}, {"delta", "plan"}}),
                             Server::event(Json{{"type", "response.output_text.delta"}, {"delta", "Hel"}}),
                             Server::event(Json{{"type", "response.output_text.delta"}, {"delta", "lo"}}),
                             // A call whose arguments arrive as deltas naming only the output index.
                             Server::event(Json{{"type", "response.output_item.added"}, {"output_index", 1},
                                                {"item", {{"type", "function_call"}, {"id", "fc_1"}, {"call_id", "call_1"}, {"name", "read_file"}, {"arguments", ""}}}}),
                             Server::event(Json{{"type", "response.function_call_arguments.delta"}, {"output_index", 1}, {"delta", "{\"path\":"}}),
                             Server::event(Json{{"type", "response.function_call_arguments.delta"}, {"output_index", 1}, {"delta", "\"a\"}"}}),
                             // One whose arguments come only with the done event.
                             Server::event(Json{{"type", "response.output_item.added"}, {"output_index", 2},
                                                {"item", {{"type", "function_call"}, {"id", "fc_2"}, {"name", "list"}}}}),
                             Server::event(Json{{"type", "response.function_call_arguments.done"}, {"item_id", "fc_2"}, {"arguments", "{\"dir\":\"/\"}"}}),
                             // A provider item replaced in place by its later version.
                             Server::event(Json{{"type", "response.output_item.added"},
                                                {"item", {{"type", "web_search_call"}, {"id", "ws_1"}, {"status", "in_progress"}}}}),
                             Server::event(Json{{"type", "response.output_item.added"},
                                                {"item", {{"type", "file_search_call"}, {"id", "fs_1"}, {"status", "failed"}}}}),
                             Server::event(Json{{"type", "response.output_item.done"},
                                                {"item", {{"type", "web_search_call"}, {"id", "ws_1"}, {"status", "completed"}, {"action", {{"query", "qt"}}}}}}),
                             Server::event(Json{{"type", "response.completed"}, {"response", {{"status", "completed"}, {"output", Json::array()}}}}),
                             Server::done(),
                         })});
    const ModelCallRecord record = run(settings, true);
    ASSERT_TRUE(record.turn) << record.failure.toStdString();
    // The turn holds the joined text, while the record lists the pieces as they were delivered, so
    // "Hel" and "lo" stay apart there.
    EXPECT_EQ(record.turn->content, QStringLiteral("Hello"));
    EXPECT_EQ(record.content, (QStringList{"Hel", "lo"}));
    EXPECT_EQ(record.reasoning, QStringList{"plan"});
    EXPECT_EQ(record.turn->finishReason, QStringLiteral("completed"));
    // The first call is identified by its call_id, not by its item id "fc_1". The second was
    // announced without a call_id, so its item id "fc_2" takes that place.
    EXPECT_EQ(record.turn->toolCalls, (QList<AgentToolCall>{{"call_1", "read_file", Json{{"path", "a"}}},
                                                             {"fc_2", "list", Json{{"dir", "/"}}}}));
    // Three provider events arrived but only two items remain: the done version of ws_1 takes the
    // place of the added one, so web search stays first, ahead of the file search that came in
    // between.
    ASSERT_EQ(record.turn->providerToolEvents.size(), 2);
    EXPECT_EQ(record.turn->providerToolEvents[0].name, QStringLiteral("WebSearch"));
    EXPECT_EQ(record.turn->providerToolEvents[0].status, AgentToolStatus::completed);
    // The arguments are the item's "action" object, which only the done version carried.
    EXPECT_EQ(record.turn->providerToolEvents[0].arguments, (Json{{"query", "qt"}}));
    EXPECT_EQ(record.turn->providerToolEvents[1].status, AgentToolStatus::failed);
    EXPECT_TRUE(record.previews.isEmpty());
}

// Covers which source wins when a stream ends: the final response, the text gathered so far, or an
// error.
TEST_F(ResponsesTest, FinalResponseAndStreamEndings)
{
    // Its text is "final" while the stream sends "draft", so the result shows which of the two was
    // used.
    const Json full{{"status", "completed"},
                    {"output", Json::array({Json{{"type", "reasoning"}, {"summary", Json::array({Json{{"type", "summary_text"}, {"text", "why"}}})}},
                                            Json{{"type", "message"}, {"content", Json::array({Json{{"type", "output_text"}, {"text", "final"}}})}}})}};
    // A case with a failure text checks only that text. The incomplete event has no response
    // object, so its finish reason has to come from the event type. A message of a single space
    // counts as no message and gives the general failure text.
    struct Case {
        const char *name;
        QList<Server::Piece> pieces;
        const char *content;
        const char *finish;
        const char *failure;
    } cases[] = {
        {"full final response replaces the streamed text",
         {Server::event(Json{{"type", "response.output_text.delta"}, {"delta", "draft"}}),
          Server::event(Json{{"type", "response.completed"}, {"response", full}})},
         "final", "completed", ""},
        {"incomplete keeps what arrived",
         {Server::event(Json{{"type", "response.output_text.delta"}, {"delta", "cut"}}),
          Server::event(Json{{"type", "response.incomplete"}})},
         "cut", "incomplete", ""},
        {"failed with a message",
         {Server::event(Json{{"type", "response.failed"}, {"response", {{"status", "failed"}}}, {"error", {{"message", "quota exceeded"}}}})},
         "", "", "AgentModelException(quota exceeded)"},
        {"error without a message",
         {Server::event(Json{{"type", "error"}, {"message", " "}})}, "", "", "AgentModelException(模型服务未能完成响应。)"},
    };
    for (const Case &c : cases) {
        // Every case scripts its own single reply just before its run, so the cases do not share
        // events.
        server.script(kResponsesPath, {Server::eventStream(c.pieces)});
        const ModelCallRecord record = run(settings, true);
        // Tests the first character, which is the terminating zero when the expected failure is
        // "".
        if (*c.failure) {
            EXPECT_EQ(record.failure, QString::fromUtf8(c.failure)) << c.name;
            continue;
        }
        ASSERT_TRUE(record.turn) << c.name << record.failure.toStdString();
        EXPECT_EQ(record.turn->content, QString::fromUtf8(c.content)) << c.name;
        EXPECT_EQ(record.turn->finishReason, QString::fromUtf8(c.finish)) << c.name;
    }

    // A whole answer to a streamed request is replayed: reasoning first, then content.
    server.script(kResponsesPath, {Server::json(full)});
    const ModelCallRecord whole = run(settings, true);
    ASSERT_TRUE(whole.turn) << whole.failure.toStdString();
    // A whole answer arrives as one piece per kind, hence lists of one entry.
    EXPECT_EQ(whole.reasoning, QStringList{"why"});
    EXPECT_EQ(whole.content, QStringList{"final"});
}

// A refusal of streaming leads to a second request, while other error bodies become the failure
// text of the run.
TEST_F(ResponsesTest, FallbackAndErrorBodies)
{
    // The two replies are used in order: the 405 with "stream_unsupported" answers the streamed
    // request, and the plain JSON answers the repeat. The caller sees only the second, as a normal
    // turn.
    server.script(kResponsesPath, {Server::json(Json{{"error", {{"type", "stream_unsupported"}}}}, 405),
                          Server::json(Json{{"output_text", "plain"}, {"status", "completed"}})});
    const ModelCallRecord retried = run(settings, true);
    ASSERT_TRUE(retried.turn) << retried.failure.toStdString();
    EXPECT_EQ(retried.content, QStringList{"plain"});
    // Checked with ASSERT because the next lines index the second request.
    ASSERT_EQ(server.requests().size(), 2);
    // The repeat leaves "stream" out altogether instead of sending false, and asks for JSON in its
    // accept header.
    EXPECT_FALSE(server.requests()[1].json().contains("stream"));
    EXPECT_EQ(server.requests()[1].headers.value("accept"), "application/json");

    // The lambdas in the table start from a JSON reply and then overwrite its content type or its
    // body, which gives combinations of status, type and bytes that do not match. An error sent as
    // an event stream still yields its own message; a 5xx body that is not JSON yields the general
    // text, streamed or not. The body "[1]" parses, but an array is refused as invalid JSON too.
    struct Case {
        const char *name;
        Server::Response response;
        bool streamed;
        const char *failure;
    } cases[] = {
        {"error as an event stream", [] { auto r = Server::json(Json{{"error", {{"message", "overloaded"}}}}, 529); r.contentType = "text/event-stream"; return r; }(),
         true, "AgentModelException(overloaded)"},
        {"plain non-JSON failure", [] { auto r = Server::json({}, 503); r.pieces = {Server::raw("busy")}; return r; }(), false,
         "AgentModelException(模型服务暂时不可用，请稍后重试。)"},
        {"plain non-JSON success", [] { auto r = Server::json({}, 200); r.pieces = {Server::raw("[1]")}; return r; }(), false,
         "AgentModelException(模型服务返回了无效 JSON。)"},
        {"streamed non-JSON failure", [] { auto r = Server::json({}, 500); r.pieces = {Server::raw("oops")}; return r; }(), true,
         "AgentModelException(模型服务暂时不可用，请稍后重试。)"},
    };
    for (const Case &c : cases) {
        server.script(kResponsesPath, {c.response});
        EXPECT_EQ(run(settings, c.streamed).failure, QString::fromUtf8(c.failure)) << c.name;
    }
}

// Calls the item conversion directly, covering status words, the id made up for an item without
// one, the output cut and generated pictures.
TEST_F(ResponsesTest, ProviderToolItems)
{
    // The words for running and for failed are matched; "searching" and an empty status both count
    // as completed, so a word outside those groups does not leave the tool shown as running.
    struct StatusCase {
        const char *status;
        AgentToolStatus expected;
    } statuses[] = {{"in_progress", AgentToolStatus::running}, {"running", AgentToolStatus::running},
                    {"failed", AgentToolStatus::failed},       {"error", AgentToolStatus::failed},
                    {"searching", AgentToolStatus::completed}, {"", AgentToolStatus::completed}};
    for (const StatusCase &c : statuses) {
        // The item has no id, so one is made from the index passed in: 3 gives "provider-tool-3".
        const auto event = AgentResponsesProtocol::providerToolFromItem(Json{{"type", "code_interpreter_call"}, {"status", c.status}}, 3);
        EXPECT_EQ(event.status, c.expected) << c.status;
        EXPECT_EQ(event.id, QStringLiteral("provider-tool-3"));
        EXPECT_EQ(event.name, QStringLiteral("CodeInterpreter"));
    }

    // Of the 25,000 characters the first 20,000 are kept and the notice is added after them, so
    // the stored output is slightly longer than the cut itself.
    const std::string longText(25000, 'x');
    const auto cut = AgentResponsesProtocol::providerToolFromItem(Json{{"type", "web_search_call"}, {"id", "ws"}, {"output", longText}}, 0);
    EXPECT_EQ(cut.output, QString(20000, u'x') + QStringLiteral("\n\n[结果过长，已截断。]"));

    // A generated image far longer than the cut still reaches the image reader.
    const QByteArray png = noisyPngBase64();
    // Guards the test's own premise: with a picture shorter than the cut, the checks below would
    // prove nothing about long results.
    ASSERT_GT(png.size(), 20000);
    const Json item{{"type", "image_generation_call"}, {"id", "ig_1"}, {"status", "completed"}, {"output_format", "png"},
                    {"result", png.toStdString()}};
    const AgentProviderToolEvent generated = AgentResponsesProtocol::providerToolFromItem(item, 0);
    EXPECT_EQ(generated.output.size(), 20000 + QStringLiteral("\n\n[结果过长，已截断。]").size());
    // The context keeps the type, id and format but leaves out the status and the picture data, so
    // the large result is not repeated there.
    EXPECT_EQ(generated.providerContext, (Json{{"type", "image_generation_call"}, {"id", "ig_1"}, {"output_format", "png"}}));
    // The output is cut and the context has no result, so the reader can return the whole picture
    // only if the event carries the full data elsewhere. Comparing with the complete Base64 text
    // proves that it does.
    const QList<AgentAttachment> images = agentGeneratedImageAttachments({generated});
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images[0].base64Data, png);
}

// Covers event framing first, then failures that strike after some text has already been
// delivered.
TEST_F(ResponsesTest, EventsOverSeveralLinesAndFailuresPartWay)
{
    // These deltas name both the item id and the output index, unlike those in the assembly test,
    // which give the index alone.
    const auto delta = [](const char *piece) {
        return Json{{"type", "response.function_call_arguments.delta"}, {"item_id", "fc_1"}, {"output_index", 1}, {"delta", piece}};
    };
    // The text sits at output index 0 and the call at 1, so the two must be kept apart within one
    // stream.
    const Json reading{{"type", "response.output_text.delta"}, {"item_id", "msg_1"}, {"output_index", 0}, {"delta", "Reading"}};
    // The path arrives in three deltas and the middle one spreads over several data lines.
    for (const QByteArray lineEnd : {"\n", "\r\n", "\r"}) {
        // The pieces {"path": "src/ then agent/model_ then client.cpp"} are valid JSON only once
        // joined, so arguments cannot be parsed delta by delta. The completed event is spread over
        // lines too and has no output, so the call has to come from the deltas.
        server.script(kResponsesPath,
                      {Server::eventStream({Server::event(reading),
                                            Server::event(Json{{"type", "response.output_item.added"}, {"output_index", 1},
                                                               {"item", {{"type", "function_call"}, {"id", "fc_1"}, {"call_id", "call_1"},
                                                                         {"name", "read_file"}, {"arguments", ""}}}}),
                                            Server::event(delta("{\"path\": \"src/")), Server::spreadEvent(delta("agent/model_"), lineEnd),
                                            Server::event(delta("client.cpp\"}")),
                                            Server::spreadEvent(Json{{"type", "response.completed"}, {"response", {{"status", "completed"}}}}, lineEnd)})});
        const ModelCallRecord record = run(settings, true);
        // The line ending is printed in hex, as it would be invisible in a message: "\r\n" shows
        // as 0d0a.
        ASSERT_TRUE(record.turn) << lineEnd.toHex().toStdString() << ": " << record.failure.toStdString();
        EXPECT_EQ(record.turn->toolCalls, (QList<AgentToolCall>{{"call_1", "read_file", Json{{"path", "src/agent/model_client.cpp"}}}}))
            << lineEnd.toHex().toStdString();
        EXPECT_EQ(record.turn->finishReason, QStringLiteral("completed"));
    }

    // A failed response, an error event, or an event that cannot be decoded ends the
    // turn with the server's message: what had streamed is not a turn.
    const Json failed{{"type", "response.failed"}, {"sequence_number", 3},
                      {"response", {{"id", "resp_1"}, {"status", "failed"}, {"error", {{"code", "server_error"}, {"message", "Upstream overloaded"}}}}}};
    // In the last case the blank line closes the event properly, but its data stops in the middle
    // of an object, so framing succeeds and decoding fails.
    const QList<PartWayFailure> cases{
        {"failed response", Server::event(failed), "AgentModelException(Upstream overloaded)"},
        {"failed response over several lines", Server::spreadEvent(failed, "\r"), "AgentModelException(Upstream overloaded)"},
        {"failed response without a message", Server::event(Json{{"type", "response.failed"}, {"response", {{"status", "failed"}}}}),
         "AgentModelException(模型服务未能完成响应。)"},
        {"error event", Server::event(Json{{"type", "error"}, {"code", "rate_limit_exceeded"}, {"message", "Rate limit reached"}, {"param", nullptr}}),
         "AgentModelException(Rate limit reached)"},
        {"undecodable event", Server::raw("event: response.output_text.delta\ndata: {\"type\":\"response.output_text.delta\",\n\n"),
         "AgentModelException(模型服务返回了无效 JSON。)"},
    };
    // The text "Reading" comes before each failure. The events passed after the cases, "more" and
    // a completed response, would make a normal turn if reading simply went on.
    expectFailuresPartWay(kResponsesPath, settings, {Server::event(reading)}, cases,
                          {Server::event(Json{{"type", "response.output_text.delta"}, {"delta", "more"}}),
                           Server::event(Json{{"type", "response.completed"}, {"response", {{"status", "completed"}}}})},
                          {"Reading"});
}

TEST_F(ResponsesTest, ReasoningSummaryPartsAreParagraphsInTheStreamAndTheWholeAnswer)
{
    // Two parts, the first without a bold title: joined with nothing between them, its
    // first line would run into the second part's title.
    const auto delta = [](int index, const char *text) {
        return Server::event(Json{{"type", "response.reasoning_summary_text.delta"}, {"item_id", "rs_1"},
                                  {"output_index", 0}, {"summary_index", index}, {"delta", text}});
    };
    // The parts hold the same text as the joined deltas, so a single expected string serves the
    // streamed pieces, the completed turn and the unstreamed answer.
    const Json summary = Json::array({Json{{"type", "summary_text"}, {"text", "Checking the board"}},
                                      Json{{"type", "summary_text"}, {"text", "**Flashing** now"}}});
    const Json whole{{"status", "completed"},
                     {"output", Json::array({Json{{"type", "reasoning"}, {"id", "rs_1"}, {"summary", summary}},
                                             Json{{"type", "message"},
                                                  {"content", Json::array({Json{{"type", "output_text"}, {"text", "ok"}}})}}})}};
    server.script(kResponsesPath,
                  {Server::eventStream({delta(0, "Checking "), delta(0, "the board"), delta(1, "**Flashing**"),
                                        delta(1, " now"), Server::event(Json{{"type", "response.completed"}, {"response", whole}}),
                                        Server::done()})});
    const ModelCallRecord streamed = run(settings, true);
    ASSERT_TRUE(streamed.turn) << streamed.failure.toStdString();
    const QString expected = QStringLiteral("Checking the board\n\n**Flashing** now");
    // The pieces are joined with nothing between them, so the blank line must itself have been
    // delivered while streaming, not added only to the finished turn.
    EXPECT_EQ(streamed.reasoning.join(QString()), expected) << "what the timeline showed while streaming";
    EXPECT_EQ(streamed.turn->reasoning, expected) << "the completed answer";

    server.script(kResponsesPath, {Server::json(whole)});
    const ModelCallRecord answered = run(settings, false);
    ASSERT_TRUE(answered.turn) << answered.failure.toStdString();
    EXPECT_EQ(answered.turn->reasoning, expected) << "a whole (not streamed) answer";
}

// Uses a text answer and a tool call, because a call that looks complete is the more tempting one
// to return too early.
TEST_F(ResponsesTest, AStreamCutBeforeResponseCompletedFailsAndItsToolCallIsNotReturned)
{
    const auto event = [](const Json &object) { return Server::event(object); };
    const Json message{{"type", "message"}, {"id", "msg_1"},
                       {"content", Json::array({Json{{"type", "output_text"}, {"text", "Hello, world"}}})}};
    // Each entry pairs an event with the text it should deliver. The item's done event and the
    // completed response repeat "Hello, world" in full but are paired with "", since that text was
    // already delivered by the deltas.
    const QList<TurnEvent> text{
        {event(Json{{"type", "response.created"}, {"response", {{"status", "in_progress"}}}}), ""},
        {event(Json{{"type", "response.output_item.added"}, {"output_index", 0}, {"item", {{"type", "message"}, {"id", "msg_1"}}}}), ""},
        {event(Json{{"type", "response.output_text.delta"}, {"item_id", "msg_1"}, {"delta", "Hello"}}), "Hello"},
        {event(Json{{"type", "response.output_text.delta"}, {"item_id", "msg_1"}, {"delta", ", world"}}), ", world"},
        {event(Json{{"type", "response.output_item.done"}, {"output_index", 0}, {"item", message}}), ""},
        {event(Json{{"type", "response.completed"}, {"response", {{"status", "completed"}, {"output", Json::array({message})}}}}), ""},
    };
    // 5 is the index, counted from zero, of response.completed among the six events.
    const std::optional<AgentModelTurn> answered = expectCutsBeforeCloseFail(kResponsesPath, settings, text, 5);
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->content, QStringLiteral("Hello, world"));

    const Json call{{"type", "function_call"}, {"id", "fc_1"}, {"call_id", "call_1"}, {"name", "write_file"},
                    {"arguments", "{\"path\":\"a.txt\",\"content\":\"hi\"}"}};
    // The item is announced with empty arguments, as in a real stream where they follow later.
    Json added = call;
    added["arguments"] = "";
    // The full arguments come four times: as deltas, in the arguments done event, in the finished
    // item and in the final response. They must give one call, with nothing appended twice. From
    // the arguments done event on the call is complete, yet a stream cut there still has to fail.
    const QList<TurnEvent> toolCall{
        {event(Json{{"type", "response.created"}, {"response", {{"status", "in_progress"}}}}), ""},
        {event(Json{{"type", "response.output_item.added"}, {"output_index", 0}, {"item", added}}), ""},
        {event(Json{{"type", "response.function_call_arguments.delta"}, {"output_index", 0}, {"delta", "{\"path\":\"a.txt\","}}), ""},
        {event(Json{{"type", "response.function_call_arguments.delta"}, {"output_index", 0}, {"delta", "\"content\":\"hi\"}"}}), ""},
        {event(Json{{"type", "response.function_call_arguments.done"}, {"output_index", 0}, {"arguments", call["arguments"]}}), ""},
        {event(Json{{"type", "response.output_item.done"}, {"output_index", 0}, {"item", call}}), ""},
        {event(Json{{"type", "response.completed"}, {"response", {{"status", "completed"}, {"output", Json::array({call})}}}}), ""},
    };
    // Seven events this time, so the closing one has index 6.
    const std::optional<AgentModelTurn> called = expectCutsBeforeCloseFail(kResponsesPath, settings, toolCall, 6);
    ASSERT_TRUE(called);
    EXPECT_EQ(called->toolCalls, (QList<AgentToolCall>{{"call_1", "write_file", Json{{"path", "a.txt"}, {"content", "hi"}}}}));
}
