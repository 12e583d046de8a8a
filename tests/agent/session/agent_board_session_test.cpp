// The chat session of a board agent against the fake model service and a loopback
// stand-in of the build service: the turn loop, refusals, approvals, retries, stops,
// titles, compaction and recovery.
#include "session_test_support.h"

#include "agent/board_tools/agent_embedded_workspace.h"
#include "agent/session/agent_session_exception.h"
#include "agent/stores/agent_conversation_store.h"
#include "fixtures/http/loopback_http_server.h"

#include <QDir>

namespace {

using namespace ModelAnswers;
using Json = nlohmann::ordered_json;
using HttpResponse = LoopbackHttpServer::Response;

HttpResponse serviceJson(const Json &body)
{
    HttpResponse response;
    response.body = QByteArray::fromStdString(body.dump());
    response.contentType = "application/json";
    return response;
}

const QString kReadFile = QStringLiteral("/v1/sessions/s1/tools/read_file");

class AgentBoardSessionTest : public ::testing::Test, public AgentSessionTestBase {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        service.route(QStringLiteral("/v1/sessions/s1/firmwares"), serviceJson(Json{{"firmwares", Json::array()}}));
        service.route(kReadFile, serviceJson(Json{{"success", true}, {"content", "int led = 2;"}}), "POST");
    }
    void TearDown() override
    {
        if (session)
            session->dispose();
    }

    std::unique_ptr<AgentChatSession> makeSession()
    {
        auto flash = [this](QList<AgentBuildArtifact>) -> QCoro::Task<QString> {
            ++flashes;
            co_return QStringLiteral("烧录完成");
        };
        return makeBoardTestSession(service.baseUrl(), scratch.path(), flash, options());
    }

    void send(const QString &text, bool planMode = false)
    {
        awaitTask(session->send(text, {}, planMode), 60000);
    }

    const AgentChatMessage *toolStep(const QString &callId) const
    {
        for (const AgentChatMessage &message : session->messages())
            if (message.role == AgentMessageRole::tool && message.toolCallId == callId)
                return &message;
        return nullptr;
    }

    std::optional<AgentConversationSnapshot> stored()
    {
        FileAgentConversationStore store(conversationFile());
        return awaitTask(store.load(QStringLiteral("embedded:p1:s1")));
    }

    LoopbackHttpServer service;
    std::unique_ptr<AgentChatSession> session;
    int flashes = 0;
};

TEST_F(AgentBoardSessionTest, ToolCallsRunUntilAnAnswerWithoutCallsAndPlanModeRefusesWrites)
{
    model.script(kChatPath, {toolCalls({{"c1", "write_file", Json{{"path", "a.ino"}, {"content", "x"}}},
                                        {"c2", "read_file", Json{{"path", "a.ino"}}},
                                        {"c3", "TodoWrite", Json{{"todos", Json::array()}}}}),
                             text("计划如下")});
    session = makeSession();
    ASSERT_EQ(session->connectionStage(), AgentConnectionStage::connected);
    send(QStringLiteral("把 LED 改成闪烁"), true);

    ASSERT_EQ(model.requests().size(), 2);
    ASSERT_TRUE(toolStep(QStringLiteral("c1")) && toolStep(QStringLiteral("c2")) && toolStep(QStringLiteral("c3")));
    EXPECT_EQ(toolStep(QStringLiteral("c1"))->content, QStringLiteral("当前为计划模式，未执行写入或命令操作。"));
    EXPECT_TRUE(toolStep(QStringLiteral("c1"))->isError);
    EXPECT_EQ(toolStep(QStringLiteral("c2"))->content, QStringLiteral("int led = 2;"));
    EXPECT_EQ(toolStep(QStringLiteral("c2"))->toolStatus, AgentToolStatus::completed);
    // The board tool list offers no to-do tool.
    EXPECT_EQ(toolStep(QStringLiteral("c3"))->content, QStringLiteral("OrvexDeck 不支持工具：TodoWrite。"));
    EXPECT_EQ(timeline(*session).last(), QStringLiteral("assistant:计划如下"));
    EXPECT_TRUE(session->messages().last().planMode);
    EXPECT_FALSE(session->isRunning());

    // The model saw the system prompt, the plan-mode input and every result in order.
    const QList<AgentModelMessage> second = requestMessages(model.requests()[1]);
    ASSERT_EQ(second.size(), 6);
    EXPECT_TRUE(second[0].content.startsWith(QStringLiteral("你是 OrvexDeck 的嵌入式开发 Agent。")));
    EXPECT_TRUE(second[1].content.startsWith(QStringLiteral("当前请求使用计划模式。")));
    EXPECT_TRUE(second[1].content.endsWith(QStringLiteral("把 LED 改成闪烁")));
    EXPECT_EQ(second[3].content, QStringLiteral("当前为计划模式，未执行写入或命令操作。"));
    EXPECT_EQ(second[4].content, QStringLiteral("int led = 2;"));
    EXPECT_EQ(service.requestCount(kReadFile), 1);
    expectNoDanglingCalls(stored()->history);
}

TEST_F(AgentBoardSessionTest, FlashIsRefusedWithoutABoardAndOtherwiseWaitsForTheUsersAnswer)
{
    model.script(kChatPath, {toolCall("f1", "flash", Json::object()), text("请先连接开发板"),
                             toolCall("f2", "flash", Json::object()), text("已取消"),
                             toolCall("f3", "restore_factory", Json::object()), text("已恢复")});
    session = makeSession();
    int checks = 0;
    session->flashUnavailable = [&checks]() -> QCoro::Task<std::optional<QString>> {
        ++checks;
        co_return QStringLiteral("未检测到已连接的开发板（没有可用的串口设备）");
    };
    send(QStringLiteral("烧录"));
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(toolStep(QStringLiteral("f1"))->content,
              QStringLiteral("未执行烧录：未检测到已连接的开发板（没有可用的串口设备）。请提示用户连接并选好开发板，"
                             "等用户确认已连接后再重新调用 flash；不要改用其他方式烧录。"));

    // With a board present the user is asked; "no" refuses.
    session->flashUnavailable = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    RunningTask refused(session->send(QStringLiteral("再烧录一次")));
    ASSERT_TRUE(spinUntil([&] { return session->pendingApproval().has_value(); }));
    EXPECT_EQ(session->pendingApproval()->prompt, QStringLiteral("把编译产物烧录到开发板？"));
    EXPECT_EQ(toolStep(QStringLiteral("f2"))->toolStatus, AgentToolStatus::awaitingApproval);
    session->rejectTool();
    refused.finish();
    EXPECT_EQ(toolStep(QStringLiteral("f2"))->content, QStringLiteral("用户取消了本次烧录。"));
    EXPECT_EQ(toolStep(QStringLiteral("f2"))->toolStatus, AgentToolStatus::failed);

    // "yes" runs the tool itself.
    RunningTask approved(session->send(QStringLiteral("恢复出厂")));
    ASSERT_TRUE(spinUntil([&] { return session->pendingApproval().has_value(); }));
    EXPECT_EQ(session->pendingApproval()->prompt, QStringLiteral("恢复出厂固件？开发板上现有的程序会被覆盖。"));
    session->approveTool();
    approved.finish();
    EXPECT_FALSE(session->pendingApproval().has_value());
    EXPECT_NE(toolStep(QStringLiteral("f3"))->content, QStringLiteral("用户取消了本次烧录。"));
    EXPECT_NE(toolStep(QStringLiteral("f3"))->toolStatus, AgentToolStatus::awaitingApproval);
    EXPECT_EQ(timeline(*session).last(), QStringLiteral("assistant:已恢复"));
    EXPECT_GT(session->pausedDuration().count(), -1);
}

TEST_F(AgentBoardSessionTest, TransientFailuresAreRetriedAfterTwoFiveAndTwelveSeconds)
{
    struct Case {
        QList<FakeModelServer::Response> answers;
        QList<int> delays;
        QString last;
    };
    const QList<Case> cases{
        {{unavailable(), text("好了")}, {2}, QStringLiteral("assistant:好了")},
        {{unavailable(), unavailable(), unavailable(), unavailable()},
         {2, 5, 12},
         QStringLiteral("system:模型服务暂时不可用，请稍后重试。")},
        // A refusal that is not transient is not retried.
        {{FakeModelServer::json(Json{{"error", {{"message", "无效的 API Key"}}}}, 401)}, {}, QStringLiteral("system:无效的 API Key")},
    };
    for (const Case &c : cases) {
        model.script(kChatPath, c.answers);
        delays.clear();
        session = makeSession();
        awaitTask(session->clearConversation());
        send(QStringLiteral("你好"));
        EXPECT_EQ(delays, c.delays);
        const QStringList shown = timeline(*session);
        EXPECT_EQ(shown.last(), c.last);
        if (c.delays.size() == 1) {
            EXPECT_TRUE(shown.contains(QStringLiteral("system:模型服务连接波动，已自动重连（重试 1 次）。"))) << shown.join(u'|').toStdString();
        } else {
            for (const QString &line : shown)
                EXPECT_FALSE(line.contains(QStringLiteral("模型服务连接波动"))) << line.toStdString();
        }
        session->dispose();
        session.reset();
    }
}

TEST_F(AgentBoardSessionTest, AStreamCutBeforeItsEndFailsTheTurnKeepsItsTextAndRunsNoTool)
{
    // The reply's text, then a write whose arguments stop part-way; the body then ends
    // cleanly, chunked or close-delimited, every time it is tried.
    const Json call{{"index", 0}, {"id", "c1"}, {"type", "function"},
                    {"function", {{"name", "write_file"}, {"arguments", "{\"path\":\"a.ino\",\"content\":\"int"}}}};
    for (const bool closeDelimited : {false, true}) {
        FakeModelServer::Response cut = FakeModelServer::eventStream(
            {FakeModelServer::event(chunk({{"content", "先改写 a.ino。"}})),
             FakeModelServer::event(chunk({{"tool_calls", Json::array({call})}}))});
        cut.closeDelimited = closeDelimited;
        model.script(kChatPath, {cut});
        delays.clear();
        service.clearRequests();
        session = makeSession();
        awaitTask(session->clearConversation());
        send(QStringLiteral("让 LED 闪烁"));

        EXPECT_EQ(delays, (QList<int>{2, 5, 12})) << "a cut stream is retried like a dropped connection";
        EXPECT_EQ(timeline(*session),
                  (QStringList{QStringLiteral("user:让 LED 闪烁"), QStringLiteral("assistant:先改写 a.ino。"),
                               QStringLiteral("system:模型数据流中断（Connection closed before the answer ended）。")}));
        EXPECT_TRUE(session->messages().last().isError);
        for (const LoopbackHttpServer::Recorded &request : service.requests())
            EXPECT_FALSE(request.path.contains(QStringLiteral("/tools/"))) << request.path.toStdString();
        // The partial text is the failed turn's alone: the model never hears it back.
        const QList<AgentModelMessage> history = stored()->history;
        EXPECT_TRUE(std::none_of(history.begin(), history.end(),
                                 [](const AgentModelMessage &message) { return message.role == QStringLiteral("assistant"); }));
        session->dispose();
        session.reset();
    }
}

TEST_F(AgentBoardSessionTest, InputSentDuringATurnIsQueuedAndAnsweredInTheSameTurn)
{
    model.script(kChatPath, {text("第一条回答", std::chrono::milliseconds(600)), text("第二条回答")});
    session = makeSession();
    RunningTask first(session->send(QStringLiteral("第一条")));
    ASSERT_TRUE(spinUntil([&] { return session->isRunning() && model.requests().size() == 1; }));
    awaitTask(session->send(QStringLiteral("  补充一句  ")));
    ASSERT_TRUE(session->messages().last().queuedMidRun);
    EXPECT_EQ(session->messages().last().content, QStringLiteral("补充一句"));
    first.finish();

    ASSERT_EQ(model.requests().size(), 2);
    const QList<AgentModelMessage> second = requestMessages(model.requests()[1]);
    EXPECT_EQ(second.last().role, QStringLiteral("user"));
    EXPECT_EQ(second.last().content, QStringLiteral("补充一句"));
    EXPECT_EQ(timeline(*session).last(), QStringLiteral("assistant:第二条回答"));
}

TEST_F(AgentBoardSessionTest, StopAtEveryPhaseLeavesEveryStoredToolCallAnswered)
{
    HttpResponse silent;
    silent.neverAnswer = true;
    enum class Phase { streaming, tool, approval, question };
    for (const Phase phase : {Phase::streaming, Phase::tool, Phase::approval}) {
        switch (phase) {
        case Phase::streaming:
            model.script(kChatPath, {stalled()});
            break;
        case Phase::tool:
            service.route(kReadFile, silent, "POST");
            model.script(kChatPath, {toolCalls({{"t1", "read_file", Json{{"path", "a.ino"}}},
                                                {"t2", "read_file", Json{{"path", "b.ino"}}}})});
            break;
        case Phase::approval:
            model.script(kChatPath, {toolCalls({{"t1", "flash", Json::object()},
                                                {"t2", "read_file", Json{{"path", "b.ino"}}}})});
            break;
        default:
            break;
        }
        session = makeSession();
        RunningTask turn(session->send(QStringLiteral("开始")));
        const int before = service.requestCount(kReadFile);
        ASSERT_TRUE(spinUntil([&] {
            switch (phase) {
            case Phase::streaming:
                return !session->messages().isEmpty() && session->messages().last().content == QStringLiteral("正在思考");
            case Phase::tool:
                return service.requestCount(kReadFile) > before;
            default:
                return session->pendingApproval().has_value();
            }
        }));
        session->stop();
        turn.finish();

        EXPECT_FALSE(session->isRunning());
        EXPECT_EQ(timeline(*session).last(), QStringLiteral("system:已停止当前任务。"));
        for (const AgentChatMessage &message : session->messages())
            EXPECT_TRUE(message.toolStatus != AgentToolStatus::running &&
                        message.toolStatus != AgentToolStatus::awaitingApproval)
                << message.content.toStdString();
        ASSERT_TRUE(spinUntil([&] { return stored() && stored()->messages == session->messages(); }));
        expectNoDanglingCalls(stored()->history);
        if (phase == Phase::approval)
            EXPECT_EQ(toolStep(QStringLiteral("t1"))->content, QStringLiteral("用户取消了本次烧录。"));
        session->dispose();
        session.reset();
        conversationFileName = QStringLiteral("after-phase-%1.json").arg(int(phase));
    }
}

TEST_F(AgentBoardSessionTest, TitlesComeFromTheGatewayWhenSignedInAndFromTheInputOtherwise)
{
    model.script(kChatPath, {text("好的")});
    session = makeSession();
    send(QStringLiteral("/plan  检查串口波特率\n第二行"));
    ASSERT_TRUE(spinUntil([&] { return session->activeConversationTitle() == QStringLiteral("检查串口波特率"); }))
        << session->activeConversationTitle().toStdString();
    // A later input keeps the settled title.
    send(QStringLiteral("再看看"));
    EXPECT_EQ(session->activeConversationTitle(), QStringLiteral("检查串口波特率"));
    session->dispose();

    // Signed in: turns and titles go to the gateway with the session token.
    const QString gatewayPath = QStringLiteral("/api/ai/v1/chat/completions");
    AgentGateway::publish(AgentGatewayCredentials{QStringLiteral("gw-token"), model.baseUrl().toString() + QStringLiteral("/api/ai/v1")});
    model.script(gatewayPath, {whole("{\"title\":\"修复登录异常\"}")});
    conversationFileName = QStringLiteral("signed-in.json");
    session = makeSession();
    EXPECT_EQ(session->settings().apiKey, QStringLiteral("gw-token"));
    send(QStringLiteral("登录页面报错了"));
    ASSERT_TRUE(spinUntil([&] { return session->activeConversationTitle() == QStringLiteral("修复登录异常"); }))
        << session->activeConversationTitle().toStdString();
    bool sawTitleRequest = false;
    for (const FakeModelServer::Recorded &request : model.requests()) {
        if (request.path != gatewayPath)
            continue;
        EXPECT_EQ(request.headers.value("authorization"), "Bearer gw-token");
        const Json body = request.json();
        if (body["messages"][0]["content"].get<std::string>().starts_with("你是确定性的 Code 任务标题生成器")) {
            sawTitleRequest = true;
            EXPECT_EQ(body["model"], "vx-7.1-flint");
            EXPECT_EQ(body["messages"][1]["content"], (Json{{"message", "登录页面报错了"}}.dump()));
        }
    }
    EXPECT_TRUE(sawTitleRequest);
}

TEST_F(AgentBoardSessionTest, SignedOutGatewayEndpointIsRefusedWithoutARequestUntilATurnCanStart)
{
    settings.endpoint = QStringLiteral("https://account.example/api/ai/v1");
    session = makeSession();
    EXPECT_EQ(session->signInRefusal(), AgentChatSession::signInRefusalText());
    send(QStringLiteral("你好"));
    EXPECT_TRUE(model.requests().isEmpty());
    EXPECT_EQ(timeline(*session), QStringList{QStringLiteral("system:") + AgentChatSession::signInRefusalText()});
    EXPECT_TRUE(session->messages().last().isError);
    EXPECT_FALSE(session->isRunning());

    // A model of the user's own: the next send starts a turn and the notice goes with it.
    AgentSettings own = settings;
    own.endpoint = model.baseUrl().toString() + QStringLiteral("/v1");
    awaitTask(session->saveSettings(own));
    EXPECT_FALSE(session->signInRefusal());
    model.script(kChatPath, {text("你好！")});
    send(QStringLiteral("你好"));
    EXPECT_EQ(timeline(*session), (QStringList{QStringLiteral("user:你好"), QStringLiteral("assistant:你好！")}));
}

TEST_F(AgentBoardSessionTest, ContextAtTheLimitIsCompactedOrEndsTheTurnWithTheTwoTexts)
{
    settings.contextWindowTokens = 16000; // an input limit of 10,000 tokens
    std::string cjk;
    for (int i = 0; i < 9000; ++i)
        cjk += "长";
    model.script(kChatPath, {text(cjk), whole("<analysis>整理</analysis><summary>用户要求读取温度。</summary>"), text("继续")});
    session = makeSession();
    send(QStringLiteral("第一轮"));
    send(QStringLiteral("第二轮"));
    ASSERT_EQ(model.requests().size(), 3);
    EXPECT_TRUE(timeline(*session).contains(QStringLiteral("system:已压缩上下文")));
    EXPECT_EQ(timeline(*session).last(), QStringLiteral("assistant:继续"));
    const QList<AgentModelMessage> summaryRequest = requestMessages(model.requests()[1]);
    ASSERT_EQ(summaryRequest.size(), 2);
    EXPECT_TRUE(summaryRequest[0].content.startsWith(QStringLiteral("你正在为 OrvexDeck Agent 压缩较早的对话上下文。")));
    EXPECT_LT(session->contextUsage().usedTokens, session->contextUsage().inputLimitTokens);
    EXPECT_FALSE(session->compactionNoteId().has_value());

    // A single input larger than the window: nothing can be compacted.
    QString huge;
    for (int i = 0; i < 12000; ++i)
        huge += QStringLiteral("大");
    awaitTask(session->clearConversation());
    const qsizetype requests = model.requests().size();
    send(huge);
    EXPECT_EQ(timeline(*session).last(),
              QStringLiteral("system:当前输入或工具结果已超过设置的上下文窗口，请缩短内容或在设置中选择更大的窗口。"));
    EXPECT_EQ(model.requests().size(), requests);

    // An older part to compact, but the new input alone is still too large.
    model.script(kChatPath, {text("短回答"), whole("<summary>摘要</summary>")});
    awaitTask(session->clearConversation());
    send(QStringLiteral("先问一句"));
    send(huge);
    EXPECT_TRUE(timeline(*session).contains(QStringLiteral("system:已压缩上下文")));
    EXPECT_EQ(timeline(*session).last(),
              QStringLiteral("system:当前轮次在压缩旧对话后仍超过上下文窗口，请缩短输入或工具输出。"));
}

TEST_F(AgentBoardSessionTest, AConversationLeftByAKilledProcessIsRepairedWhenLoaded)
{
    AgentStoredConversation conversation;
    conversation.id = QStringLiteral("conversation-1");
    conversation.title = QStringLiteral("读取温度");
    conversation.titleCustomized = true;
    conversation.createdAt = AgentDateTime::now();
    conversation.updatedAt = conversation.createdAt;
    AgentChatMessage input;
    input.id = QStringLiteral("m1");
    input.role = AgentMessageRole::user;
    input.content = QStringLiteral("读取温度");
    input.createdAt = conversation.createdAt;
    AgentChatMessage running = input;
    running.id = QStringLiteral("m2");
    running.role = AgentMessageRole::tool;
    running.content.clear();
    running.toolStatus = AgentToolStatus::running;
    conversation.messages = {input, running};
    AgentModelMessage user{QStringLiteral("user"), QStringLiteral("读取温度")};
    AgentModelMessage assistant{QStringLiteral("assistant"), QString()};
    assistant.toolCalls = {AgentToolCall{QStringLiteral("a"), QStringLiteral("read_file"), Json::object()},
                           AgentToolCall{QStringLiteral("b"), QStringLiteral("read_file"), Json::object()}};
    AgentModelMessage result{QStringLiteral("tool"), QStringLiteral("25℃")};
    result.toolCallId = QStringLiteral("a");
    conversation.history = {user, assistant, result};
    AgentConversationSnapshot snapshot;
    snapshot.conversations = {conversation};
    snapshot.activeConversationId = conversation.id;
    FileAgentConversationStore writer(conversationFile());
    awaitTask(writer.save(QStringLiteral("embedded:p1:s1"), snapshot));

    session = makeSession();
    EXPECT_EQ(session->activeConversationTitle(), QStringLiteral("读取温度"));
    const QList<AgentModelMessage> history = session->history();
    ASSERT_EQ(history.size(), 5);
    EXPECT_EQ(history[0].role, QStringLiteral("system"));
    EXPECT_EQ(history[4].toolCallId, QStringLiteral("b"));
    EXPECT_EQ(history[4].content, QStringLiteral("上次任务在完成前中断，此工具没有返回结果。"));
    EXPECT_EQ(timeline(*session).last(), QStringLiteral("system:上次任务在完成前中断，可以将原始输入恢复到输入框后重试。"));
    EXPECT_EQ(session->messages()[1].toolStatus, AgentToolStatus::failed);
    ASSERT_TRUE(spinUntil([&] { return stored() && stored()->messages == session->messages(); }));
    expectNoDanglingCalls(stored()->history);
    EXPECT_EQ(session->draftBeforeMessage(session->messages().last().id)->text, QStringLiteral("读取温度"));
}

TEST_F(AgentBoardSessionTest, ConversationsAreCreatedSwitchedAndDeleted)
{
    model.script(kChatPath, {text("好")});
    session = makeSession();
    send(QStringLiteral("第一段"));
    const QString first = session->activeConversationId();
    awaitTask(session->createConversation());
    const QString second = session->activeConversationId();
    EXPECT_NE(first, second);
    EXPECT_TRUE(session->messages().isEmpty());
    EXPECT_EQ(session->history().size(), 1); // the system prompt
    EXPECT_EQ(session->conversations().size(), 2);

    awaitTask(session->switchConversation(first));
    EXPECT_EQ(session->activeConversationId(), first);
    EXPECT_EQ(timeline(*session).first(), QStringLiteral("user:第一段"));

    awaitTask(session->deleteConversation(first));
    EXPECT_EQ(session->activeConversationId(), second);
    awaitTask(session->deleteConversation(second));
    ASSERT_EQ(session->conversations().size(), 1);
    EXPECT_EQ(session->conversations().first().title, QStringLiteral("新对话"));
    EXPECT_TRUE(session->messages().isEmpty());
}

TEST_F(AgentBoardSessionTest, RecordOperationsBelongToBoardSessions)
{
    AgentChatSession device(QStringLiteral("device:1"), QStringLiteral("127.0.0.1"), QString(), QStringLiteral("pi"),
                            nullptr, nullptr, options());
    EXPECT_TRUE(device.firmwareRecords().isEmpty());
    EXPECT_THROW(awaitTask(device.mergedFirmwareImage(QStringLiteral("fw_1"))), AgentSessionException);
    EXPECT_THROW(awaitTask(device.listWorkspaceFiles()), AgentSessionException);
    device.dispose();

    session = makeSession();
    EXPECT_THROW(
        {
            try {
                awaitTask(session->mergedFirmwareImage(QStringLiteral("fw_missing")));
            } catch (const AgentSessionException &error) {
                EXPECT_EQ(error.message(), QStringLiteral("固件记录不存在，可能已被删除。"));
                throw;
            }
        },
        AgentSessionException);
    EXPECT_FALSE(session->takeCompletedFlash().has_value());
}

} // namespace
