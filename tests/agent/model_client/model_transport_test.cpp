// The transport every protocol shares: line splitting, events by the event-stream
// rules, the event reader with its watchdog and cancel, whole-body bounds, the run
// token, addresses and decoding rules.
#include "model_client_test_support.h"

#include "agent/model_client/agent_model_decoding.h"
#include "agent/model_client/agent_model_endpoint.h"
#include "agent/model_client/agent_model_messages.h"
#include "agent/model_client/agent_sse_event_builder.h"
#include "agent/model_client/agent_sse_line_splitter.h"
#include "agent/model_client/agent_utf8_stream_check.h"

namespace {

using Json = nlohmann::ordered_json;
using ms = std::chrono::milliseconds;
using Server = FakeModelServer;

// The chunk has no finish reason, so a stream built from it alone counts as broken off. It needs a
// finish chunk or Server::done() after it to give a turn.
Json chatDelta(const QString &text)
{
    return Json{{"choices", Json::array({Json{{"index", 0}, {"delta", {{"content", text.toStdString()}}}}})}};
}

// Returns the lines however the chunks were cut. The UTF-8 verdicts are not looked at here;
// splitChecked() is the helper for those.
QStringList splitLines(const QList<QByteArray> &chunks)
{
    AgentSseLineSplitter splitter;
    QStringList lines;
    const auto collect = [&](QByteArrayView line) {
        // The view does not own its bytes, so the line is copied while the callback runs.
        lines.append(QString::fromUtf8(line.toByteArray()));
        return true;
    };
    for (const QByteArray &chunk : chunks)
        splitter.feed(chunk, collect);
    // Hands on a last line that has no line break, such as "last" in the first test.
    splitter.finish(collect);
    return lines;
}

// The splitter's verdict on a whole stream fed in the given chunks, and the lines it
// handed on.
struct SplitVerdict {
    bool utf8 = true;
    QList<QByteArray> lines;
};

// Stops at the first chunk that is refused and does not call finish() after it, so lines holds
// exactly what was handed on before the failure.
SplitVerdict splitChecked(const QList<QByteArray> &chunks)
{
    AgentSseLineSplitter splitter;
    SplitVerdict verdict;
    const auto collect = [&](QByteArrayView line) {
        verdict.lines.append(line.toByteArray());
        return true;
    };
    for (const QByteArray &chunk : chunks) {
        if (splitter.feed(chunk, collect) == AgentSseLineSplitter::Fed::notUtf8) {
            verdict.utf8 = false;
            return verdict;
        }
    }
    // A character cut off at the very end can't be judged while feeding, because another chunk
    // might complete it. finish() is where it turns out to be malformed.
    verdict.utf8 = splitter.finish(collect);
    return verdict;
}

} // namespace

TEST(AgentSseLineSplitter, SplitsAtEveryLineBreakWhereverChunksEnd)
{
    // Mixes the three line ends. After "d" the second CRLF closes an empty line, and so does the
    // second LF after "e"; "last" has no break at all.
    const QByteArray stream = "a\nb\r\nc\rd\r\n\r\ne\n\nlast";
    const QStringList expected{"a", "b", "c", "d", "", "e", "", "last"};
    EXPECT_EQ(splitLines({stream}), expected);
    QList<QByteArray> bytes;
    for (char c : stream)
        bytes.append(QByteArray(1, c));
    EXPECT_EQ(splitLines(bytes), expected) << "one byte per chunk, a CR and its LF in different chunks";
    // The LF that opens the second chunk belongs to the CR that closed the first. Counted as a
    // break of its own, it would put an empty line between "x" and "y".
    EXPECT_EQ(splitLines({"x\r", "\ny\r", "z"}), (QStringList{"x", "y", "z"}));
}

TEST(AgentUtf8StreamCheck, CharactersCutBetweenChunksAndMalformedBytes)
{
    // The literal is split before "b" because b is a hex digit and would otherwise be read as part
    // of the \x80 escape.
    const QByteArray text = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80" "b"; // a é € 😀 b
    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
        // second starts at cut and both run to the full size, so empty chunks at the front, in the
        // middle and at the end are covered too.
        for (qsizetype second = cut; second <= text.size(); ++second) {
            AgentUtf8StreamCheck check;
            EXPECT_TRUE(check.feed(text.first(cut)) && check.feed(text.sliced(cut, second - cut))
                        && check.feed(text.sliced(second)) && check.finish())
                << cut << " " << second;
        }
    }
    // The invalid cases are a byte that UTF-8 does not use, a lead byte followed by "(", a
    // character left unfinished, a surrogate and an overlong form. The last case is valid although
    // its four bytes come in three chunks.
    struct Case {
        QList<QByteArray> chunks;
        bool valid;
    } cases[] = {{{"ok\xff"}, false},       {{"\xc3", "("}, false},   {{"\xe2\x82"}, false},
                 {{"\xed\xa0\x80"}, false}, {{"\xc0\xaf"}, false}, {{"\xf0\x9f", "\x98", "\x80"}, true}};
    for (const Case &c : cases) {
        AgentUtf8StreamCheck check;
        bool valid = true;
        // The short circuit stops feeding after the first refusal, so the check is not asked about
        // bytes that follow malformed ones.
        for (const QByteArray &chunk : c.chunks)
            valid = valid && check.feed(chunk);
        EXPECT_EQ(valid && check.finish(), c.valid) << c.chunks.join('|').toHex().toStdString();
    }
}

TEST(AgentSseLineSplitter, Utf8VerdictMatchesStrictDecodingForEveryShortSequence)
{
    // Every lead byte with every second byte, and third and fourth bytes at the edges
    // of the continuation range and outside it; each placed in a short line and in a
    // long one, where the split reads blocks of bytes, across a block boundary.
    QList<QByteArray> sequences;
    // Values on both sides of 0x80, 0x90, 0xA0 and 0xC0, where the verdict on a continuation byte
    // can change.
    const uchar edges[] = {0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0};
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int second = 0; second <= 0xFF; ++second) {
            const QByteArray two = QByteArray(1, char(lead)) + char(second);
            sequences.append(two);
            // Lead bytes below 0xE0 start characters of at most two bytes, so longer sequences
            // would test nothing new for them.
            if (lead < 0xE0)
                continue;
            for (const uchar third : edges) {
                sequences.append(two + char(third));
                // Fourth bytes are added for one second byte in sixteen to keep the number of
                // sequences down. The second bytes 0x80 and 0x90 are among them, where the limits
                // for the lead bytes 0xF0 and 0xF4 lie.
                if (lead >= 0xF0 && (second & 0x0F) == 0)
                    for (const uchar fourth : {uchar(0x41), uchar(0x80), uchar(0xBF)})
                        sequences.append(two + char(third) + char(fourth));
            }
        }
    }
    // Puts the sequence at offset 30, so the third byte of a longer one falls on offset 32.
    const QByteArray longHead(30, 'a');
    for (const QByteArray &sequence : sequences) {
        // The sequence can be judged alone because the text around it is ASCII, which neither
        // completes a cut character nor breaks a whole one. The verdict on the full stream must
        // therefore be the same.
        const bool strict = QByteArrayView(sequence).isValidUtf8();
        for (const QByteArray &stream : {"x" + sequence + "y\n", longHead + sequence + QByteArray(40, 'b') + "\n"})
            ASSERT_EQ(splitChecked({stream}).utf8, strict) << sequence.toHex().toStdString();
    }
}

TEST(AgentSseLineSplitter, Utf8CheckedWhereverChunksEndAndBeforeAnyLineOfTheChunk)
{
    // Text and breaks of several blocks' length, with characters of two to four bytes.
    QByteArray stream;
    // Each round adds a data line and an empty line, which makes the eight lines asserted below.
    for (int i = 0; i < 4; ++i)
        stream += "data: {\"t\":\"a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80 token " + QByteArray::number(i) + "\"}\r\n\r\n";
    const SplitVerdict whole = splitChecked({stream});
    ASSERT_TRUE(whole.utf8);
    ASSERT_EQ(whole.lines.size(), 8);
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        // The first cut visits every byte, but the second moves in steps of seven to keep the
        // number of splits down. It starts at the first cut, so an empty middle chunk is included.
        for (qsizetype second = cut; second <= stream.size(); second += 7) {
            const SplitVerdict split = splitChecked({stream.first(cut), stream.sliced(cut, second - cut), stream.sliced(second)});
            ASSERT_TRUE(split.utf8) << cut << " " << second;
            ASSERT_EQ(split.lines, whole.lines) << cut << " " << second;
        }
    }

    struct Case {
        const char *name;
        QList<QByteArray> chunks;
        // A chunk is checked as a whole before its lines are handed on. In the first case "data:
        // [DONE]" and "ok" are therefore held back, because the bad byte shares their chunk; in
        // the second, "one" and "two" came in an earlier chunk and got through.
        QList<QByteArray> linesBeforeFailure;
    } cases[] = {
        {"a bad byte after whole lines of the same chunk", {"data: [DONE]\nok\n\xff\n"}, {}},
        {"a bad byte in a later chunk", {"one\ntwo\n", QByteArray(40, 'c') + "\xc0\xaf\n"}, {"one", "two"}},
        {"a character cut at the end and never completed", {"one\n\xe2\x82"}, {"one"}},
        {"a cut character completed wrongly", {"one\n\xe2\x82", "(\n"}, {"one"}},
        {"a surrogate", {QByteArray(33, 'd') + "\xed\xa0\x80\n"}, {}},
    };
    for (const Case &c : cases) {
        const SplitVerdict verdict = splitChecked(c.chunks);
        EXPECT_FALSE(verdict.utf8) << c.name;
        EXPECT_EQ(verdict.lines, c.linesBeforeFailure) << c.name;
    }
}

TEST(AgentSseEventBuilder, GathersLinesIntoEventsByTheEventStreamRules)
{
    using Event = std::pair<QByteArray, QByteArray>; // name, data
    struct Case {
        const char *name;
        QByteArray stream;
        QList<Event> events;
        // The data of an event still open when the stream ends, or nothing if no data line was
        // open. "data: b" and "data: c" without a blank line leave "b\nc" here, while a lone
        // "event: x" leaves nothing.
        std::optional<QByteArray> unfinished;
    } cases[] = {
        {"data lines joined with a line break", "data: {\"a\":\ndata: 1}\n\n", {{"", "{\"a\":\n1}"}}, {}},
        {"named event, the name not carried to the next", "event: delta\ndata: 1\n\ndata: 2\n\n", {{"delta", "1"}, {"", "2"}}, {}},
        {"one space after the colon removed, no more", "data:  two\ndata:none\n\n", {{"", " two\nnone"}}, {}},
        {"a field without a colon has an empty value", "data\ndata\n\n", {{"", "\n"}}, {}},
        {"comments, id, retry and unknown fields leave the data alone",
         "data: a\n: note\nid: 7\nretry: 3000\nfoo: bar\ndata: b\n\n", {{"", "a\nb"}}, {}},
        {"an event without data is not dispatched and forgets its name", "event: ping\n\ndata: x\n\n", {{"", "x"}}, {}},
        {"an empty data line still makes an event", "data:\n\n", {{"", ""}}, {}},
        {"CR and CRLF line ends", "data: a\r\rdata: b\r\n\r\n", {{"", "a"}, {"", "b"}}, {}},
        {"a byte-order mark before the first line", "\xEF\xBB\xBF" "data: a\n\n", {{"", "a"}}, {}},
        {"a space before the field name makes another field", " data: x\n\n", {}, {}},
        {"the stream ends inside an event", "data: a\n\ndata: b\ndata: c", {{"", "a"}}, QByteArray("b\nc")},
        {"the stream ends after a data line without its blank line", "data: a\n", {}, QByteArray("a")},
        {"an unfinished name alone holds no data", "data: a\n\nevent: x\n", {{"", "a"}}, {}},
    };
    // Fed whole, and in two chunks cut at every byte, each chunk overwritten once read:
    // an event viewed in its chunk must be kept before the chunk goes.
    struct Gathered {
        QList<Event> events;
        std::optional<QByteArray> unfinished;
    };
    // Runs splitter and builder together in the order they need: beginChunk(), feed(), endChunk(),
    // and once the chunks are used up finish() and then unfinishedEvent().
    const auto gather = [](const QList<QByteArray> &chunks) {
        AgentSseLineSplitter splitter;
        AgentSseEventBuilder builder;
        Gathered gathered;
        const auto onLine = [&](QByteArrayView line) {
            // The event's name and data are copied at once because they may be views into the
            // current chunk, which is overwritten below.
            if (const std::optional<AgentSseEvent> event = builder.read(line))
                gathered.events.append({event->type.toByteArray(), event->data.toByteArray()});
            return true;
        };
        for (QByteArray chunk : chunks) {
            // The loop variable shares its memory with the list. Detaching first makes fill()
            // overwrite the very bytes the builder looked at; otherwise fill() would detach by
            // itself and leave those bytes intact, and a view kept too long would go unnoticed.
            chunk.detach();
            builder.beginChunk(chunk);
            splitter.feed(chunk, onLine);
            // Has to come before fill(): this is the builder's chance to keep the data of an event
            // that goes on into the next chunk.
            builder.endChunk();
            chunk.fill('#');
        }
        // The last line may have no break and reaches the builder only now, so asking for the
        // unfinished event earlier would miss it.
        splitter.finish(onLine);
        if (const std::optional<AgentSseEvent> unfinished = builder.unfinishedEvent())
            gathered.unfinished = unfinished->data.toByteArray();
        return gathered;
    };
    for (const Case &c : cases) {
        const Gathered whole = gather({c.stream});
        EXPECT_EQ(whole.events, c.events) << c.name;
        EXPECT_EQ(whole.unfinished, c.unfinished) << c.name;
        // Cuts strictly inside the stream, so neither chunk is empty. The outcome must equal the
        // uncut one even when the cut falls within a field name, a CRLF or the byte-order mark.
        for (qsizetype cut = 1; cut < c.stream.size(); ++cut) {
            const Gathered split = gather({c.stream.first(cut), c.stream.sliced(cut)});
            EXPECT_EQ(split.events, c.events) << c.name << " cut at " << cut;
            EXPECT_EQ(split.unfinished, c.unfinished) << c.name << " cut at " << cut;
        }
    }
}

TEST(AgentModelDecoding, ArgumentsNeverFail)
{
    using AgentModelDecoding::decodeArguments;
    const Json object{{"path", "/tmp"}};
    EXPECT_EQ(decodeArguments(object), object);
    // Arguments may also come as a string that holds JSON text; it is parsed and gives the same
    // object.
    EXPECT_EQ(decodeArguments(Json("{\"path\":\"/tmp\"}")), object);
    // Whatever does not lead to an object becomes an empty object, including "[1,2]", which is
    // valid JSON but an array.
    for (const Json &value : {Json(""), Json("not json"), Json("[1,2]"), Json(3), Json(), Json::array()})
        EXPECT_EQ(decodeArguments(value), Json::object()) << value.dump();
}

TEST(AgentModelDecoding, EmptyTurnRuleAndStreamRefusals)
{
    AgentModelTurn blank;
    // Spaces alone don't count as content, so this turn is refused until the copy below gets a
    // finish reason.
    blank.content = QStringLiteral("  ");
    EXPECT_THROW(AgentModelDecoding::rejectEmptyTurn(blank), AgentModelException);
    AgentModelTurn stopped = blank;
    stopped.finishReason = QStringLiteral("stop");
    EXPECT_NO_THROW(AgentModelDecoding::rejectEmptyTurn(stopped));

    // Both parts decide: the status must be one that can mean a refused request, and the message
    // must point to streaming or to something unsupported. "stream broke" with 500 fails on the
    // status, "model not found" with 404 on the message.
    struct Case {
        int status;
        const char *message;
        bool refuses;
    } cases[] = {{404, "Streaming is not supported", true}, {400, "SSE disabled", true},
                 {422, "unsupported parameter", true},      {405, "stream", true},
                 {404, "model not found", false},           {500, "stream broke", false}};
    for (const Case &c : cases)
        EXPECT_EQ(AgentModelDecoding::refusesStreaming(c.status, QString::fromUtf8(c.message)), c.refuses) << c.message;

    // With no message in the error object its type serves as the detail. A message at the top
    // level is found too, and a body that is not JSON gives an empty string rather than an
    // exception.
    EXPECT_EQ(AgentModelDecoding::errorDetail(R"({"error":{"type":"overloaded_error"}})"), QStringLiteral("overloaded_error"));
    EXPECT_EQ(AgentModelDecoding::errorDetail(R"({"message":"top"})"), QStringLiteral("top"));
    EXPECT_EQ(AgentModelDecoding::errorDetail("<html>"), QString());
}

TEST(AgentModelEndpoint, AddressesOfTheThreeProtocols)
{
    struct Case {
        const char *endpoint;
        const char *suffix; // empty: Chat Completions
        const char *expected;
    } cases[] = {
        {"http://h", "/responses", "http://h/v1/responses"},
        {"http://h/v1/", "/messages", "http://h/v1/messages"},
        {"https://h:8443/api/v1/chat/completions?x=1", "/responses", "https://h:8443/api/v1/responses?x=1"},
        {"http://h/proxy", "/messages", "http://h/proxy/v1/messages"},
        {"http://h/v1/messages/", "/messages", "http://h/v1/messages"},
        {"http://h/v1/responses", "/messages", "http://h/v1/messages"},
        {"http://h", "", "http://h/v1/chat/completions"},
        {"http://h/v1/", "", "http://h/v1/chat/completions"},
        {"http://h/api", "", "http://h/api/v1/chat/completions"},
        {"http://h/v1/responses", "", "http://h/v1/responses/v1/chat/completions"},
        {"http://h/v1/chat/completions/", "", "http://h/v1/chat/completions/"},
    };
    for (const Case &c : cases) {
        const QString endpoint = QString::fromUtf8(c.endpoint);
        // The two functions differ on purpose in the table. normalized() takes off a known
        // protocol path before it adds the suffix, so /v1/responses becomes /v1/messages, and it
        // inserts /v1 just where it is missing. chatCompletions() keeps /v1/responses and appends
        // its whole path, and it leaves an address that already ends in its path alone, trailing
        // slash included.
        const QUrl url = *c.suffix ? AgentModelEndpoint::normalized(endpoint, QString::fromUtf8(c.suffix))
                                   : AgentModelEndpoint::chatCompletions(endpoint);
        EXPECT_EQ(url.toString(), QString::fromUtf8(c.expected)) << c.endpoint << " " << c.suffix;
    }
    // A scheme other than http or https, a missing host, and a host with a space in it.
    for (const char *bad : {"ftp://h/v1", "http://", "http://exa mple.com"})
        EXPECT_THROW(AgentModelEndpoint::normalized(QString::fromUtf8(bad), QStringLiteral("/responses")), AgentModelException)
            << bad;
    EXPECT_TRUE(AgentModelEndpoint::supportsHostedCodeInterpreter(QStringLiteral("https://api.openai.com/v1")));
    // The host has to match as a whole; one that merely begins with the service's domain must not
    // count.
    EXPECT_FALSE(AgentModelEndpoint::supportsHostedCodeInterpreter(QStringLiteral("https://openai.com.example/v1")));
    EXPECT_FALSE(AgentModelEndpoint::supportsHostedCodeInterpreter(QStringLiteral("http://127.0.0.1:8080/v1")));
}

TEST(AgentModelMessages, ProductionIdleTextNamesTheProductionPeriod)
{
    EXPECT_EQ(AgentModelMessages::idle(120), QStringLiteral("模型连接空转超过 120 秒，已断开。"));
    // The fixture uses a much shorter idle period, so this pins the constant to the 120 seconds
    // tested in the text above.
    EXPECT_EQ(OpenAiCompatibleAgentModelClient::kStreamIdleTimeout, std::chrono::seconds(120));
}

// Adds nothing to its base, but gives these tests a suite name of their own. Each test gets a
// fresh server and client, so scripts, request counts and the run token don't carry over.
class ModelTransportTest : public ModelClientTest {};

TEST_F(ModelTransportTest, EventReaderReadsEventsAsTheStandardSays)
{
    // A comment, "é" split between two network pieces, CRLF, CR and LF line ends, an
    // event whose JSON spans three data lines among id and retry lines, an indented data
    // line (another field), an event with empty data, and an event after the end marker.
    const QByteArray word = QByteArray::fromStdString(chatDelta(QStringLiteral("café")).dump());
    // One past the first byte of "é", so the left part ends in the middle of the character and the
    // right part starts with its second byte.
    const qsizetype cut = word.indexOf("\xc3") + 1;
    // The third piece ends in a CR and the fourth begins with its LF, so a line break is also
    // split between pieces. Read as two breaks, it would add an empty line.
    server.script(QStringLiteral("/v1/chat/completions"),
                  {Server::eventStream({Server::raw(": hello\r\n\r\n"),
                                        Server::raw("data: " + word.left(cut), ms(30)),
                                        Server::raw(word.mid(cut) + "\r\n\r", ms(30)),
                                        Server::raw("\nid: 1\ndata: {\"choices\":[{\"index\":0,\rretry: 10\rdata:\"delta\":"),
                                        Server::raw("{\"content\":\" au lait\"}}]}\r\r"),
                                        Server::raw(" data: " + QByteArray::fromStdString(chatDelta("ignored").dump()) + "\n\n"),
                                        Server::raw("event: message\ndata:\n\n"),
                                        Server::raw("data:" + QByteArray::fromStdString(chatDelta("!").dump()) + "\r\n\r\n"),
                                        Server::raw("data:[DONE]\n\n"), Server::event(chatDelta("after end"))})});
    const ModelCallRecord record = run(settingsFor(AgentApiProtocol::openAiChat), true);
    ASSERT_TRUE(record.turn) << record.failure.toStdString();
    // The event spread over three data lines is still valid JSON once these are joined with line
    // breaks. "ignored" is missing because of the space before its field name, and "after end"
    // because reading stops at [DONE].
    EXPECT_EQ(record.turn->content, QStringLiteral("café au lait!"));
    EXPECT_EQ(record.content, (QStringList{QStringLiteral("café"), QStringLiteral(" au lait"), QStringLiteral("!")}));
}

TEST_F(ModelTransportTest, StreamEndsAndFailures)
{
    const QString path = QStringLiteral("/v1/chat/completions");
    const Server::Piece text = Server::event(chatDelta("partial"));
    const QByteArray data = "data: " + QByteArray::fromStdString(chatDelta("lost").dump());
    // Used when the body ends while an event still has data waiting for its blank line. The other
    // text is for a body that ends cleanly between events but before the answer was closed.
    const char *cutInsideEvent = "AgentModelStreamException(模型数据流中断（Connection closed inside an event）。)";
    const char *cutBeforeClose = "AgentModelStreamException(模型数据流中断（Connection closed before the answer ended）。)";
    const Json finished{{"choices", Json::array({Json{{"index", 0}, {"delta", Json::object()}, {"finish_reason", "stop"}}})}};
    struct Case {
        const char *name;
        Server::Response response;
        // Failures are matched with contains() because some cases give just a part of the text;
        // the content of a turn must match exactly.
        const char *expected; // turn content, or the failure's text form (or a part of it)
        bool fails;
    } cases[] = {
        {"a finish reason without [DONE]", Server::eventStream({text, Server::event(finished)}), "partial", false},
        {"ends between events before the finish reason", Server::eventStream({text}), cutBeforeClose, true},
        {"[DONE] without its blank line", Server::eventStream({text, Server::raw("data: [DONE]")}), "partial", false},
        {"nothing at all", Server::eventStream({Server::done()}), "AgentModelException(模型连接中断：这一轮没有收到任何内容。)", true},
        {"not UTF-8", Server::eventStream({Server::raw("data: {\"x\":\"\xff\"}\n")}), "AgentModelStreamException(模型数据流中断", true},
        {"ends after a data line", Server::eventStream({text, Server::raw(data + "\n")}), cutInsideEvent, true},
        {"ends inside a data line", Server::eventStream({text, Server::raw(data.left(20))}), cutInsideEvent, true},
        {"ends between the lines of one event", Server::eventStream({text, Server::raw("data: {\"choices\":\r\n")}), cutInsideEvent, true},
        {"an event that is not JSON", Server::eventStream({text, Server::raw("data: {\"choices\": [\n\n"), Server::done()}),
         "AgentModelException(模型服务返回了无效 JSON。)", true},
        {"an event that is JSON but not an object", Server::eventStream({text, Server::raw("data: [1,2]\n\n"), Server::done()}),
         "AgentModelException(模型服务返回了无效 JSON。)", true},
        {"an error event in plain words", Server::eventStream({text, Server::raw("event: error\ndata: upstream timed out\n\n")}),
         "AgentModelException(upstream timed out)", true},
        {"an error event with an error object",
         Server::eventStream({text, Server::raw("event: error\ndata: {\"error\":{\"message\":\"quota used up\"}}\n\n")}),
         "AgentModelException(quota used up)", true},
        {"connection cut", [] {
             Server::Response r = Server::eventStream({Server::event(chatDelta("a"))});
             r.cut = true;
             return r;
         }(), "Connection closed", true},
    };
    for (const Case &c : cases) {
        server.script(path, {c.response});
        const ModelCallRecord record = run(settingsFor(AgentApiProtocol::openAiChat), true);
        // Qt's HTTP/1 stack may read a reset that comes after whole chunks as the end of
        // the body: then the stream ends before its finish reason, which fails the same.
        if (c.fails) {
            EXPECT_FALSE(record.turn) << c.name;
            EXPECT_TRUE(record.failure.contains(QString::fromUtf8(c.expected))) << c.name << ": " << record.failure.toStdString();
        } else {
            ASSERT_TRUE(record.turn) << c.name << ": " << record.failure.toStdString();
            EXPECT_EQ(record.turn->content, QString::fromUtf8(c.expected)) << c.name;
        }
    }
}

TEST_F(ModelTransportTest, KeepAlivesHoldTheStreamAndSilenceEndsIt)
{
    // Keep-alives a quarter of the idle period apart, for three idle periods.
    QList<Server::Piece> pieces{Server::event(chatDelta("start"))};
    // Twelve keep-alives 100 ms apart make 1200 ms without an answer event, three times the idle
    // period of 400 ms. The call survives only if a keep-alive restarts the watchdog.
    for (int i = 0; i < 12; ++i)
        pieces.append(Server::keepAlive(idleTimeout / 4));
    pieces.append(Server::event(chatDelta(" end")));
    pieces.append(Server::done());
    server.script(QStringLiteral("/v1/chat/completions"), {Server::eventStream(pieces)});
    const ModelCallRecord alive = run(settingsFor(AgentApiProtocol::openAiChat), true);
    ASSERT_TRUE(alive.turn) << alive.failure.toStdString();
    EXPECT_EQ(alive.turn->content, QStringLiteral("start end"));

    Server::Response silent = Server::eventStream({Server::event(chatDelta("start"))});
    // Leaves the connection open without sending more, so it is the watchdog that has to end the
    // call and not the end of the body.
    silent.stall = true;
    server.script(QStringLiteral("/v1/chat/completions"), {silent});
    const ModelCallRecord idle = run(settingsFor(AgentApiProtocol::openAiChat), true);
    EXPECT_FALSE(idle.turn);
    // Compares just the start because the rest of the text names the idle period.
    EXPECT_TRUE(idle.failure.startsWith(QStringLiteral("AgentModelException(模型连接空转超过 "))) << idle.failure.toStdString();
    // The server notices the closed connection some time after the call has returned, so this
    // waits up to five seconds.
    EXPECT_TRUE(spinUntil([&] { return server.openConnections() == 0; }, 5000)) << "the stalled stream is closed";
}

TEST_F(ModelTransportTest, CancelEndsTheCallWhereverItWaits)
{
    const QString path = QStringLiteral("/v1/chat/completions");
    // Mid-stream: stop after the first piece of text.
    Server::Response stalled = Server::eventStream({Server::event(chatDelta("first"))});
    stalled.stall = true;
    server.script(path, {stalled});
    auto cancel = std::make_shared<CancelSignal>();
    AgentModelCallOptions options;
    options.cancelSignal = cancel;
    QStringList pieces;
    // Fires the signal from inside the callback, while the call is still reading the stream. run()
    // has no hook for that, so the options are built by hand here.
    options.onContent = [&](const QString &piece) {
        pieces.append(piece);
        cancel->fire();
    };
    const AgentSettings settings = settingsFor(AgentApiProtocol::openAiChat);
    EXPECT_THROW(awaitTask(client->complete({message("user", "hi")}, settings, {}, options)), AgentModelCancelled);
    EXPECT_EQ(pieces, QStringList{"first"});
    EXPECT_TRUE(spinUntil([&] { return server.openConnections() == 0; }, 5000));

    // A whole answer to a streamed request whose body stalls: the read honours cancel.
    Server::Response slowWhole = Server::json(Json{{"x", 1}});
    // The second piece is held back for 60 seconds, far longer than the cancel and the time-out
    // used below, so neither can be overtaken by a complete body.
    slowWhole.pieces = {Server::raw("{\"choices\":"), Server::raw("[]}", ms(60000))};
    slowWhole.contentType = "application/json";
    server.script(path, {slowWhole});
    auto cancelLater = std::make_shared<CancelSignal>();
    // The lambda holds its own reference to the signal, which is also the timer's context object,
    // so the signal is still alive when the timer fires.
    QTimer::singleShot(ms(100), cancelLater.get(), [cancelLater] { cancelLater->fire(); });
    // The default time-out of 20 seconds is far beyond the 100 ms timer, so the text below can't
    // come from the time-out.
    const ModelCallRecord whole = run(settings, true, {}, {}, cancelLater);
    EXPECT_EQ(whole.failure, QStringLiteral("AgentModelCancelled(模型请求已停止。)"));

    // ... and is bounded by the call's time-out when nobody stops it.
    server.script(path, {slowWhole});
    const ModelCallRecord timedOut = run(settings, true, {}, {}, nullptr, ms(300));
    EXPECT_EQ(timedOut.failure, QStringLiteral("AgentModelException(模型请求超时，请检查网络或模型服务状态。)"));

    // A signal that fired before the call ends a Responses plain call before it is sent.
    auto fired = std::make_shared<CancelSignal>();
    fired->fire();
    const qsizetype before = server.requests().size();
    const ModelCallRecord early = run(settingsFor(AgentApiProtocol::openAiResponses), false, {}, {}, fired);
    EXPECT_EQ(early.failure, QStringLiteral("AgentModelCancelled(模型请求已停止。)"));
    // An unchanged count shows that the call ended before a request went out, not that its answer
    // was thrown away.
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(ModelTransportTest, ConnectionFailuresAndSettings)
{
    AgentSettings unconfigured = settingsFor(AgentApiProtocol::openAiChat);
    // A model name of spaces counts as missing and is reported with the text for incomplete
    // settings.
    unconfigured.model = QStringLiteral("  ");
    EXPECT_EQ(run(unconfigured, false).failure,
              QStringLiteral("AgentModelException(请先在 Agent 设置中填写模型地址和模型名称。)"));

    // Plain exchange: the whole answer must arrive within the time-out.
    Server::Response slow = Server::json(Json{{"x", 1}});
    slow.pieces = {Server::raw("{}", ms(60000))};
    slow.contentType = "application/json";
    slow.stall = false;
    server.script(QStringLiteral("/v1/responses"), {slow});
    EXPECT_EQ(run(settingsFor(AgentApiProtocol::openAiResponses), false, {}, {}, nullptr, ms(300)).failure,
              QStringLiteral("AgentModelException(模型请求超时，请检查网络或模型服务状态。)"));

    // Nobody listening.
    QTcpServer closed;
    // Port 0 lets the system choose a free port. It is read before close(), since a closed server
    // no longer reports it, and afterwards nothing listens there.
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    AgentSettings refused = settingsFor(AgentApiProtocol::anthropicMessages);
    refused.endpoint = QStringLiteral("http://127.0.0.1:%1").arg(port);
    const QString failure = run(refused, true).failure;
    // The text goes on with the network error, which differs between platforms, so its beginning
    // alone is compared.
    EXPECT_TRUE(failure.startsWith(QStringLiteral("AgentModelException(无法连接模型服务："))) << failure.toStdString();
    // The message quotes details of the failed connection and must not carry the key from the
    // settings along.
    EXPECT_FALSE(failure.contains(QStringLiteral("sk-test")));
}

TEST_F(ModelTransportTest, RunTokenIsCapturedFromStreamsAndEchoedByOpenAiProtocols)
{
    Server::Response tokened = Server::eventStream({Server::event(chatDelta("a")), Server::done()});
    tokened.headers = {{"x-orvexdeck-run-token", "run-1"}};
    server.script(QStringLiteral("/v1/chat/completions"), {tokened});
    Server::Response plainTokened = Server::json(Json{{"output_text", "plain"}, {"status", "completed"}});
    plainTokened.headers = {{"x-orvexdeck-run-token", "plain-run"}};
    server.script(QStringLiteral("/v1/responses"), {plainTokened});
    server.script(QStringLiteral("/v1/messages"),
                  {Server::json(Json{{"content", Json::array({Json{{"type", "text"}, {"text", "x"}}})}})});

    ASSERT_TRUE(run(settingsFor(AgentApiProtocol::openAiChat), true).turn);
    EXPECT_EQ(client->runToken(), QStringLiteral("run-1"));
    // The first request went out before a token was known, so it must not have the header.
    EXPECT_FALSE(server.requests().last().headers.contains("x-orvexdeck-run-token"));

    ASSERT_TRUE(run(settingsFor(AgentApiProtocol::openAiResponses), false).turn);
    // The token taken from the Chat Completions stream is sent with a Responses request: it
    // belongs to the client, not to one protocol.
    EXPECT_EQ(server.requests().last().headers.value("x-orvexdeck-run-token"), "run-1");
    EXPECT_EQ(client->runToken(), QStringLiteral("run-1")) << "plain answers never capture";

    ASSERT_TRUE(run(settingsFor(AgentApiProtocol::anthropicMessages), false).turn);
    // The client still holds run-1 at this point, so a missing header shows that the Messages
    // protocol does not echo it.
    EXPECT_FALSE(server.requests().last().headers.contains("x-orvexdeck-run-token"));
    EXPECT_FALSE(server.requests().last().headers.contains("authorization"));

    // Captured whatever the status.
    Server::Response refusedWithToken = Server::json(Json{{"error", {{"message", "quota"}}}}, 429);
    refusedWithToken.headers = {{"x-orvexdeck-run-token", "run-2"}};
    server.script(QStringLiteral("/v1/chat/completions"), {refusedWithToken});
    EXPECT_EQ(run(settingsFor(AgentApiProtocol::openAiChat), true).failure, QStringLiteral("AgentModelException(quota)"));
    // The call failed with status 429, yet its header replaced run-1, so the token is taken before
    // the status is judged.
    EXPECT_EQ(client->runToken(), QStringLiteral("run-2"));
    // Clearing the token must take the header off the next request. That request's own answer may
    // bring a token again, which is why the recorded request is checked and not runToken().
    client->setRunToken(std::nullopt);
    run(settingsFor(AgentApiProtocol::openAiChat), true);
    EXPECT_FALSE(server.requests().last().headers.contains("x-orvexdeck-run-token"));
}

TEST_F(ModelTransportTest, EveryProtocolStopsOnCancelAndOnSilence)
{
    struct Case {
        AgentApiProtocol protocol;
        const char *path;
        // The smallest event that each protocol decodes as the text "first"; without it the
        // content callback, and with it the cancel, would not be reached.
        Json textEvent;
    } cases[] = {
        {AgentApiProtocol::openAiChat, "/v1/chat/completions", chatDelta("first")},
        {AgentApiProtocol::openAiResponses, "/v1/responses", Json{{"type", "response.output_text.delta"}, {"delta", "first"}}},
        {AgentApiProtocol::anthropicMessages, "/v1/messages",
         Json{{"type", "content_block_delta"}, {"index", 0}, {"delta", {{"type", "text_delta"}, {"text", "first"}}}}},
    };
    for (const Case &c : cases) {
        Server::Response stalled = Server::eventStream({Server::event(c.textEvent)});
        stalled.stall = true;
        server.script(QString::fromUtf8(c.path), {stalled});
        const AgentSettings settings = settingsFor(c.protocol);

        // A new signal for each case, because one that has already fired would end the next call
        // at its start.
        auto cancel = std::make_shared<CancelSignal>();
        AgentModelCallOptions options;
        options.cancelSignal = cancel;
        QStringList pieces;
        options.onContent = [&](const QString &piece) {
            pieces.append(piece);
            cancel->fire();
        };
        EXPECT_THROW(awaitTask(client->complete({message("user", "hi")}, settings, {}, options)), AgentModelCancelled)
            << c.path;
        EXPECT_EQ(pieces, QStringList{"first"}) << c.path;

        // Runs against the same stalled response, now without a signal, so silence is what ends
        // it. The text that came before the stall must still have reached the callback.
        const ModelCallRecord idle = run(settings, true);
        EXPECT_TRUE(idle.failure.startsWith(QStringLiteral("AgentModelException(模型连接空转超过 "))) << c.path;
        EXPECT_EQ(idle.content, QStringList{"first"}) << c.path;
        // Waits until the connections of both calls are gone, so the next protocol starts with
        // none left open.
        EXPECT_TRUE(spinUntil([&] { return server.openConnections() == 0; }, 5000)) << c.path;
    }
}
