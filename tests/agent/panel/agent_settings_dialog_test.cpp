/*
 * Exercises the draft at three depths: the free functions that build and parse field values, the
 * controller alone with a stub in place of the connection test, and the controller wired to a chat
 * session. The controller is constructed from settings and a test function; setters change the
 * draft, draftSettings() gives back what would be saved, and testConnection() hands the draft to
 * the test function. That call is a coroutine, so the fixture tests start it with RunningTask and
 * inspect the controller before and after finish().
 */
#include "agent/session/session_test_support.h"

#include "agent/panel/agent_settings_dialog_controller.h"
#include "fixtures/http/loopback_http_server.h"

// The settings dialog's draft: window choices and labels, the vector store ids, the
// effort refit, what the protocol hides and keeps, and the connection test against the
// fake model service through a real session.
namespace {

TEST(AgentSettingsDialogRules, ContextWindowChoicesAndLabels)
{
    // The size in use is merged into six standard sizes in ascending order: 128000 is already
    // among them and is not doubled, while 100000 makes a seventh between 64000 and 128000.
    EXPECT_EQ(agentContextWindowOptions(128000), (QList<int>{8000, 16000, 32000, 64000, 128000, 200000}));
    EXPECT_EQ(agentContextWindowOptions(100000), (QList<int>{8000, 16000, 32000, 64000, 100000, 128000, 200000}));
    // Only whole thousands are shortened to K; 1500 is written out, so the label never rounds the
    // number.
    const std::pair<int, const char *> labels[] = {
        {128000, "128K tokens"}, {100000, "100K tokens"}, {1000, "1K tokens"}, {999, "999 tokens"}, {1500, "1500 tokens"}};
    for (const auto &[tokens, label] : labels)
        EXPECT_EQ(agentContextWindowLabel(tokens), QString::fromUtf8(label));
}

TEST(AgentSettingsDialogRules, ParsesModelOptions)
{
    // Commas and newlines both separate, blanks around an entry are cut and empty entries dropped.
    // A repeated id keeps its first place, and comparison is case-sensitive, so A and a both stay.
    const std::pair<const char *, QStringList> cases[] = {
        {"vs_1,vs_2\nvs_1,, vs_3 ", {QStringLiteral("vs_1"), QStringLiteral("vs_2"), QStringLiteral("vs_3")}},
        {"", {}},
        {" , \n ,", {}},
        {"A,a", {QStringLiteral("A"), QStringLiteral("a")}},
    };
    for (const auto &[text, ids] : cases)
        EXPECT_EQ(parseAgentModelOptions(QString::fromUtf8(text)), ids) << text;
}

// Fills the constructor's test argument for drafts that never call testConnection().
AgentSettingsTest unusedTest()
{
    return [](AgentSettings) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
}

TEST(AgentSettingsDialogDraft, StartsFromTheSettingsAndSavesTrimmedFields)
{
    AgentSettings settings;
    settings.endpoint = QStringLiteral("http://127.0.0.1:1/v1");
    settings.model = QStringLiteral("claude-sonnet-4");
    settings.apiKey = QStringLiteral(" sk-1 ");
    settings.contextWindowTokens = 100000;
    settings.reasoningEffort = AgentReasoningEffort::max;
    settings.fileSearchVectorStoreIds = {QStringLiteral("vs_a"), QStringLiteral("vs_b")};
    AgentSettingsDialogController draft(settings, unusedTest());
    EXPECT_EQ(draft.vectorStores(), QStringLiteral("vs_a, vs_b"));
    EXPECT_EQ(draft.contextWindowOptions().size(), 7) << "100K joins the six";

    draft.setEndpoint(QStringLiteral("  http://127.0.0.1:2/v1 "));
    draft.setModel(QStringLiteral(" gpt-5.4 "));
    // The effort is refitted inside setModel, so the index has moved before anything is saved, and
    // the blanks around the model name don't get in the way.
    EXPECT_EQ(draft.reasoningEffortIndex(), int(AgentReasoningEffort::max) - 1) << "max refits to xHigh at once";
    const AgentSettings saved = draft.draftSettings();
    EXPECT_EQ(saved.endpoint, QStringLiteral("http://127.0.0.1:2/v1"));
    EXPECT_EQ(saved.model, QStringLiteral("gpt-5.4"));
    // Endpoint and model lose their outer blanks on saving, but the key is left untouched.
    EXPECT_EQ(saved.apiKey, QStringLiteral(" sk-1 ")) << "the key exactly as typed";
    EXPECT_EQ(saved.reasoningEffort, AgentReasoningEffort::xHigh);
    EXPECT_EQ(saved.contextWindowTokens, 100000) << "unchanged, still the file's value";
    EXPECT_TRUE(saved.modelOptions.isEmpty());
    EXPECT_EQ(saved.permissionMode, AgentPermissionMode::fullAccess);

    draft.setModel(QStringLiteral("llama3"));
    EXPECT_FALSE(draft.reasoningShown()) << "a model without efforts hides the select";
    // The earlier refit is lasting: the draft keeps xHigh, not the max it was opened with.
    EXPECT_EQ(draft.draftSettings().reasoningEffort, AgentReasoningEffort::xHigh) << "and keeps the effort";
}

TEST(AgentSettingsDialogDraft, ProtocolSwitchHidesButKeepsToolsAndVectorStores)
{
    AgentSettingsDialogController draft(AgentSettings{}, unusedTest());
    EXPECT_FALSE(draft.toolsShown());
    // The protocol index is the enum's integer value, and so is the tool index passed to
    // setProviderTool.
    draft.setProtocolIndex(int(AgentApiProtocol::openAiResponses));
    ASSERT_TRUE(draft.toolsShown());
    EXPECT_EQ(draft.providerToolRows().size(), 4);
    // The vector store field needs two conditions: a protocol that shows tools, and file search
    // switched on.
    EXPECT_FALSE(draft.vectorStoresShown());
    draft.setProviderTool(int(AgentProviderTool::fileSearch), true);
    draft.setProviderTool(int(AgentProviderTool::webSearch), true);
    EXPECT_TRUE(draft.vectorStoresShown());
    draft.setVectorStores(QStringLiteral("vs_1,vs_2\nvs_1,, vs_3 "));

    draft.setProtocolIndex(int(AgentApiProtocol::anthropicMessages));
    EXPECT_FALSE(draft.toolsShown());
    EXPECT_FALSE(draft.vectorStoresShown());
    // Hidden fields are saved all the same, so switching the protocol back later loses nothing.
    // The ids come out split and without duplicates from the raw text.
    const AgentSettings saved = draft.draftSettings();
    EXPECT_EQ(saved.protocol, AgentApiProtocol::anthropicMessages);
    EXPECT_EQ(saved.providerTools, (QList<AgentProviderTool>{AgentProviderTool::fileSearch, AgentProviderTool::webSearch}));
    EXPECT_EQ(saved.fileSearchVectorStoreIds,
              (QStringList{QStringLiteral("vs_1"), QStringLiteral("vs_2"), QStringLiteral("vs_3")}));
}

// scratch, model, settings and options() come from the session test base; model scripts the
// answers and records the requests.
class AgentSettingsDialogTest : public ::testing::Test, public AgentSessionTestBase {
protected:
    void SetUp() override { ASSERT_TRUE(scratch.isValid()); }
    void TearDown() override
    {
        // TearDown also runs when SetUp failed or a test never made a session, so the pointer may
        // be null. The session is disposed here, while the other members still exist.
        if (session)
            session->dispose();
    }
    void makeSession()
    {
        // Flashing plays no part in these tests, so the stub answers with an empty string. It
        // captures nothing, so its coroutine does not depend on the closure staying alive.
        auto flash = [](QList<AgentBuildArtifact>) -> QCoro::Task<QString> { co_return QString(); };
        session = makeBoardTestSession(service.baseUrl(), scratch.path(), flash, options());
    }
    AgentSettingsTest sessionTest()
    {
        // The session is looked up when the test runs, not when the function is made, so
        // makeSession() must have been called before testConnection().
        return [this](AgentSettings draft) { return session->testSettings(std::move(draft)); };
    }

    LoopbackHttpServer service;
    std::unique_ptr<AgentChatSession> session;
};

TEST_F(AgentSettingsDialogTest, TestsTheDraftAgainstTheModelService)
{
    makeSession();
    model.script(ModelAnswers::kChatPath, {ModelAnswers::whole("OK")});
    AgentSettingsDialogController draft(settings, sessionTest());
    draft.setModel(QStringLiteral("drafted-model"));
    // The task is left unfinished here so that the busy state can be seen; finish() then runs it
    // to its end.
    RunningTask testing(draft.testConnection());
    EXPECT_TRUE(draft.testing());
    testing.finish();
    EXPECT_FALSE(draft.testing());
    EXPECT_TRUE(draft.testSucceeded());
    EXPECT_EQ(draft.testMessage(), QStringLiteral("模型连接成功。"));
    ASSERT_EQ(model.requests().size(), 1);
    EXPECT_EQ(model.requests().first().json()["model"], "drafted-model") << "the draft, not the saved settings";
    EXPECT_EQ(session->settings().model, QStringLiteral("test-model")) << "a test saves nothing";

    draft.setApiKey(QStringLiteral("sk-other"));
    EXPECT_TRUE(draft.testMessage().isEmpty()) << "an edit clears the message";

    model.script(ModelAnswers::kChatPath, {ModelAnswers::unavailable()});
    RunningTask failing(draft.testConnection());
    failing.finish();
    EXPECT_FALSE(draft.testSucceeded());
    EXPECT_FALSE(draft.testMessage().isEmpty());
    // The failure wording is left open: it must be present and must differ from the success
    // message.
    EXPECT_NE(draft.testMessage(), QStringLiteral("模型连接成功。"));
}

TEST_F(AgentSettingsDialogTest, AnEmptyEndpointIsAnsweredWithoutARequest)
{
    makeSession();
    AgentSettingsDialogController draft(settings, sessionTest());
    // Blanks alone count as empty. The controller answers this itself, so the model service sees
    // no request.
    draft.setEndpoint(QStringLiteral("   "));
    RunningTask testing(draft.testConnection());
    testing.finish();
    EXPECT_EQ(draft.testMessage(), QStringLiteral("请先填写模型地址和模型名称。"));
    EXPECT_FALSE(draft.testSucceeded());
    EXPECT_TRUE(model.requests().isEmpty());
}

TEST_F(AgentSettingsDialogTest, AResultArrivingAfterTheDialogClosedIsDropped)
{
    makeSession();
    model.script(ModelAnswers::kChatPath, {ModelAnswers::whole("OK")});
    // Allocated by hand because the controller has to die before the task does. There is no
    // expectation at the end: the test is that the coroutine, resumed by the arriving answer, runs
    // to completion without its controller.
    auto *draft = new AgentSettingsDialogController(settings, sessionTest());
    RunningTask testing(draft->testConnection());
    delete draft;
    testing.finish();
}

} // namespace
