/*
 * Plays one scripted turn through a chat session and checks the segments that a timeline model
 * makes of it. The free helpers build the model's streamed events, and the fixture gives the
 * loopback service its answers for the firmware list and for read_file. The test scripts both
 * model answers and attaches the timeline before it sends the question, so it can note which
 * segments were live on the way. Once the turn has ended it reads the finished segments, then
 * hands the same messages to the texts object to check what their cards derive.
 */
#include "agent/session/session_test_support.h"

#include "agent/panel/agent_reasoning_titles.h"
#include "agent/panel/agent_timeline_model.h"
#include "agent/panel/agent_timeline_texts.h"
#include "fixtures/http/loopback_http_server.h"

#include <QBuffer>
#include <QImage>

// The timeline of a real board session whose model (the fake service, Responses
// protocol) thinks, reads a file, searches the web, generates a picture and answers.
namespace {

using Json = nlohmann::ordered_json;
using Server = FakeModelServer;

const QString kResponsesPath = QStringLiteral("/v1/responses");

// Encodes a real PNG in memory, so the scripted picture result holds image data and no fixture
// file is needed.
QString pngBase64()
{
    QImage image(8, 5, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// Both deltas carry the same item_id and output_index, so they belong to one reasoning item. Only
// summary_index tells the parts apart, and that is what puts the blank line between them in the
// message checked at the end.
Server::Piece summary(int index, const char *text)
{
    return Server::event(Json{{"type", "response.reasoning_summary_text.delta"}, {"item_id", "rs_1"},
                              {"output_index", 0}, {"summary_index", index}, {"delta", text}});
}

// Sends a finished output item in a single event, with no added or progress event before it.
Server::Piece item(const Json &item)
{
    return Server::event(Json{{"type", "response.output_item.done"}, {"item", item}});
}

class AgentTimelineModelSession : public ::testing::Test, public AgentSessionTestBase {
protected:
    // The protocol and both routes are in place before a test calls makeSession, which builds the
    // session over this service.
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        settings.protocol = AgentApiProtocol::openAiResponses;
        LoopbackHttpServer::Response firmwares;
        firmwares.body = R"({"firmwares":[]})";
        firmwares.contentType = "application/json";
        service.route(QStringLiteral("/v1/sessions/s1/firmwares"), firmwares);
        LoopbackHttpServer::Response read;
        read.body = R"({"success":true,"content":"int led = 2;"})";
        read.contentType = "application/json";
        service.route(QStringLiteral("/v1/sessions/s1/tools/read_file"), read, "POST");
    }
    // gtest runs TearDown even when the ASSERT in SetUp stopped the test, so the session may still
    // be null here.
    void TearDown() override
    {
        if (session)
            session->dispose();
    }

    std::unique_ptr<AgentChatSession> makeSession()
    {
        // Ignores the artifacts and answers at once. The scripted turn calls only read_file, so
        // this is here because the session needs a flash function.
        auto flash = [](QList<AgentBuildArtifact>) -> QCoro::Task<QString> { co_return QStringLiteral("烧录完成"); };
        return makeBoardTestSession(service.baseUrl(), scratch.path(), flash, options());
    }

    LoopbackHttpServer service;
    // Declared after service and therefore destroyed before it, so the server outlives the session
    // that talks to it.
    std::unique_ptr<AgentChatSession> session;
};

TEST_F(AgentTimelineModelSession, ShowsAThinkingReadingSearchingDrawingTurnAsTheSessionWritesIt)
{
    // The single entry in sources is what the search card later counts as its one web result.
    const Json search{{"type", "web_search_call"}, {"id", "ws_1"}, {"status", "completed"},
                      {"action", {{"query", "esp32 led"}, {"sources", Json::array({Json{{"url", "https://docs.espressif.com/led"},
                                                                                        {"title", "LED control"}}})}}}};
    const Json picture{{"type", "image_generation_call"}, {"id", "ig_1"}, {"status", "completed"},
                       {"result", pngBase64().toStdString()}};
    // This call makes a second model answer necessary: the session runs read_file and returns its
    // output under call_id c1. The arguments are a string holding JSON, not a nested object, as
    // the Responses protocol sends them.
    const Json call{{"type", "function_call"}, {"id", "fc_1"}, {"call_id", "c1"}, {"name", "read_file"},
                    {"arguments", R"({"path":"a.ino"})"}};
    // One event stream per model request, in order: the first thinks, searches, draws and asks for
    // the file, the second gives the answer once the file has been read.
    model.script(kResponsesPath,
                 {Server::eventStream({summary(0, "Looking at the sketch"), summary(1, "**Searching** the docs"),
                                       item(search), item(picture), item(call),
                                       Server::event(Json{{"type", "response.completed"}, {"response", {{"status", "completed"}}}}),
                                       Server::done()}),
                  Server::eventStream({Server::event(Json{{"type", "response.output_text.delta"}, {"delta", "LED 在 **GPIO 2**。"}}),
                                       Server::event(Json{{"type", "response.completed"}, {"response", {{"status", "completed"}}}}),
                                       Server::done()})});
    session = makeSession();
    AgentTimelineModel timeline;
    timeline.setSession(session.get());
    QStringList liveSeen;
    // Runs on each change during the turn and keeps the id of a segment that is live at that
    // moment, once per id. After the turn this could no longer be seen, so the connection has to
    // exist before send.
    QObject::connect(&timeline, &AgentTimelineModel::timelineChanged, [&] {
        for (const AgentTimelineSegment &segment : timeline.segments())
            if (segment.live && !liveSeen.contains(segment.id))
                liveSeen << segment.id;
    });
    awaitTask(session->send(QStringLiteral("LED 接在哪个引脚？")), 60000);

    // Describes each segment as one string, such as alone[user] or
    // process[reasoning,tool:WebSearch], so the order and grouping can be compared as text.
    // processSteps joins the steps of all runs, so the checks do not depend on which run a tool
    // landed in.
    QStringList shape;
    QStringList processSteps;
    int pictures = 0;
    for (const AgentTimelineSegment &segment : timeline.segments()) {
        QStringList roles;
        for (const AgentChatMessage &m : segment.messages)
            roles << agentMessageRoleName(m.role) + (m.toolName ? u':' + *m.toolName : QString());
        const bool process = segment.kind == AgentTimelineSegment::Kind::process;
        // A picture counts only when it is the sole message of a segment that is not a run. One
        // folded into a run would leave the count at 0.
        if (process)
            processSteps << roles;
        else if (roles == QStringList{QStringLiteral("tool:ImageGeneration")})
            ++pictures;
        shape << (process ? QStringLiteral("process[") : QStringLiteral("alone[")) + roles.join(u',') + u']';
    }
    SCOPED_TRACE(shape.join(u' ').toStdString());
    // Question, run, picture and answer make at least four rows. This is an ASSERT because the
    // lines below take first(), last() and index 1, which need those entries.
    ASSERT_GE(timeline.rowCount(), 4);
    EXPECT_EQ(shape.first(), QStringLiteral("alone[user]"));
    EXPECT_EQ(shape.last(), QStringLiteral("alone[assistant]"));
    EXPECT_EQ(pictures, 1) << "the picture stands alone, outside every run";
    EXPECT_EQ(processSteps.first(), QStringLiteral("reasoning"));
    EXPECT_TRUE(processSteps.contains(QStringLiteral("tool:WebSearch")));
    EXPECT_TRUE(processSteps.contains(QStringLiteral("tool:read_file")));
    EXPECT_FALSE(liveSeen.isEmpty()) << "a run was live while the session wrote it";
    EXPECT_FALSE(timeline.running());

    // Index 0 is the user's question, so index 1 is the run that opens with the reasoning message.
    const AgentTimelineSegment &run = timeline.segments()[1];
    EXPECT_EQ(AgentReasoningTitles::titles(run.messages.first().content), (QStringList{QStringLiteral("Searching")}))
        << "the two summary parts are paragraphs: the first line keeps to itself";
    EXPECT_EQ(run.messages.first().content, QStringLiteral("Looking at the sketch\n\n**Searching** the docs"));

    // The picture's card shows it; the search card offers its result.
    AgentTimelineTexts *texts = AgentTimelineTexts::create(nullptr, nullptr);
    // Without these flags the loop would pass even if neither card ever turned up.
    bool sawPicture = false;
    bool sawSearch = false;
    for (const AgentTimelineSegment &segment : timeline.segments())
        for (const AgentChatMessage &m : segment.messages) {
            const QVariantMap card = texts->toolCard(agentChatMessageValue(m));
            // toolName is optional. An empty one compares unequal to a string, so user, assistant
            // and reasoning messages fall through both checks.
            if (m.toolName == QStringLiteral("ImageGeneration")) {
                sawPicture = true;
                EXPECT_EQ(card[QStringLiteral("imageCount")].toInt(), 1);
                EXPECT_FALSE(card[QStringLiteral("expandable")].toBool());
            }
            if (m.toolName == QStringLiteral("WebSearch")) {
                sawSearch = true;
                EXPECT_EQ(card[QStringLiteral("webResults")].toList().size(), 1);
            }
        }
    EXPECT_TRUE(sawPicture);
    EXPECT_TRUE(sawSearch);
    // The test deletes what create returned. The checks since then are EXPECTs, which do not leave
    // the function, so a failed one still reaches this line.
    delete texts;
    EXPECT_EQ(timeline.segments().last().messages.first().content, QStringLiteral("LED 在 **GPIO 2**。"));
}

} // namespace
