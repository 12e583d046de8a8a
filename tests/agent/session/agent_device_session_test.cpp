// The chat session of a robot over SSH against the private sshd and the fake model
// service: questions and to-dos, a lost connection, background tasks and the working
// folder.
#include "session_test_support.h"

#include "breakable_ssh_connection.h"
#include "device_tools/ssh/client_ssh_connector.h"
#include "device_tools/ssh/ssh_test_support.h"
#include "fixtures/sshd/sshd_test_suite.h"
#include "support/sshd_rig_connector.h"

namespace {

using namespace ModelAnswers;
using Json = nlohmann::ordered_json;

// Runs real chat sessions against the test sshd while the model's answers are scripted. A test
// scripts the model first, then calls makeSession(), and may use shell() to prepare or alter the
// remote side independently of the session.
class AgentDeviceSessionTest : public SshdTestSuite, public AgentSessionTestBase {
protected:
    void SetUp() override
    {
        // The connector is created once per test, so sessions made one after another and shell()
        // share the same known hosts file.
        SshdTestSuite::SetUp();
        connector = std::make_shared<SshdRigConnector>(
            std::make_shared<SshKnownHosts>(scratch.filePath(QStringLiteral("known_hosts.json"))));
    }
    void TearDown() override
    {
        // The session is shut down before the helper connection. A test may have reset it already,
        // hence the null check.
        if (session)
            session->dispose();
        if (shell_)
            awaitTask(shell_->close());
    }

    // Returns once initialize() has ended, which does not by itself mean connected, so tests check
    // connectionStage() where it matters. Passing a shared connection hands the session one that
    // the test controls.
    std::unique_ptr<AgentChatSession> makeSession(std::shared_ptr<SshConnection> shared = nullptr)
    {
        AgentChatSession::Options opts = options();
        opts.connector = connector;
        opts.sshPort = sshd_->port();
        auto made = std::make_unique<AgentChatSession>(QStringLiteral("device:test"), sshd_->host(), sshd_->password(),
                                                       sshd_->user(), nullptr, shared, opts);
        awaitTask(made->initialize(), 60000);
        return made;
    }

    // Waits for the whole turn. A test that has to act during the turn, such as answering a
    // question, must hold session->send() in a RunningTask instead.
    void send(const QString &text) { awaitTask(session->send(text), 60000); }

    // Uses a connection of its own, opened on first use and kept until TearDown(), so these
    // commands leave no steps in the session's timeline.
    SshCommandResult shell(const QString &command)
    {
        if (!shell_)
            shell_ = awaitTask(connector->connect(ssh_test::profileFor(*sshd_)));
        return awaitTask(shell_->runCommand(command), 60000);
    }

    // Returns null when the call has no step in the timeline, which the lost connection test
    // relies on. The pointer refers to a message of the session, so read it at once and do not
    // keep it across further turns.
    const AgentChatMessage *toolStep(const QString &callId) const
    {
        for (const AgentChatMessage &message : session->messages())
            if (message.role == AgentMessageRole::tool && message.toolCallId == callId)
                return &message;
        return nullptr;
    }

    std::shared_ptr<ClientSshConnector> connector;
    std::shared_ptr<SshConnection> shell_;
    std::unique_ptr<AgentChatSession> session;
};

// The number makes each question text distinct, because answers are matched up in the test by that
// text.
Json question(int n)
{
    return Json{{"question", "问题" + std::to_string(n)}, {"options", Json::array({"是", "否"})}};
}

TEST_F(AgentDeviceSessionTest, QuestionsAndToDosAreAnsweredInsideTheTurn)
{
    // Only the first 50 of the 60 entries are considered, 步骤0 to 步骤49. Entry 3 is blank and drops
    // out, which leaves 49 with 步骤49 as the last.
    Json todos = Json::array();
    for (int i = 0; i < 60; ++i)
        todos.push_back(Json{{"content", i == 3 ? "  " : "步骤" + std::to_string(i)}, {"status", "pending"}});
    // Two more than a card takes: six are sent and four are shown.
    Json questions = Json::array();
    for (int i = 0; i < 6; ++i)
        questions.push_back(question(i));
    // One model answer carries all four calls, handled in order: the to-dos finish, q1 and q2 each
    // wait for the user, and q3 fails without a card because its questions are a string rather
    // than a list.
    model.script(kChatPath, {toolCalls({{"t1", "TodoWrite", Json{{"todos", todos}}},
                                        {"q1", "AskUserQuestion", Json{{"questions", questions}}},
                                        {"q2", "AskUserQuestion", Json{{"questions", Json::array({question(9)})}}},
                                        {"q3", "AskUserQuestion", Json{{"questions", "不是列表"}}}}),
                             text("明白")});
    session = makeSession();
    ASSERT_EQ(session->connectionStage(), AgentConnectionStage::connected) << session->connectionError().value_or(QString()).toStdString();
    // The turn stays open while questions are pending, so waiting for it here with send() would
    // block before the test could answer.
    RunningTask turn(session->send(QStringLiteral("整理一下")));
    ASSERT_TRUE(spinUntil([&] { return session->pendingQuestion().has_value(); }, 60000));
    // The invalid fourth item is dropped and not replaced by the 51st.
    ASSERT_EQ(session->todos().size(), 49);
    EXPECT_EQ(session->todos().last().content, QStringLiteral("步骤49"));
    EXPECT_EQ(toolStep(QStringLiteral("t1"))->content, QStringLiteral("任务清单已更新，共 49 项。"));
    EXPECT_EQ(session->pendingQuestion()->questions.size(), 4);
    // Just two of the four questions are answered, and the tool result checked below lists only
    // those two.
    session->answerQuestions({AgentQuestionAnswer{QStringLiteral("问题0"), QStringLiteral("是")},
                              AgentQuestionAnswer{QStringLiteral("问题1"), QStringLiteral("否")}});
    // Checking the call id tells the second card from the first.
    ASSERT_TRUE(spinUntil([&] { return session->pendingQuestion().has_value() &&
                                       session->pendingQuestion()->call.id == QStringLiteral("q2"); }));
    // Cancelling ends this question and not the turn: q3 is still handled and the model still
    // gives its final answer.
    session->cancelQuestions();
    turn.finish(60000);

    EXPECT_EQ(toolStep(QStringLiteral("q1"))->content,
              QStringLiteral("用户已通过选项卡片作出选择：\n\n问题：问题0\n回答：是\n\n问题：问题1\n回答：否"));
    EXPECT_EQ(toolStep(QStringLiteral("q2"))->content,
              QStringLiteral("用户未作选择（已取消提问）。请停下来等待用户进一步指示，不要自行假设答案。"));
    EXPECT_EQ(toolStep(QStringLiteral("q3"))->content, QStringLiteral("AskUserQuestion 没有提供有效的问题和选项。"));
    EXPECT_TRUE(toolStep(QStringLiteral("q3"))->isError);
    EXPECT_EQ(timeline(*session).last(), QStringLiteral("assistant:明白"));
}

TEST_F(AgentDeviceSessionTest, ALostConnectionStopsTheTurnUntilRetried)
{
    // The test keeps the real connection as well as the breakable wrapper, so that it can close
    // the real one itself at the end.
    auto own = awaitTask(connector->connect(ssh_test::profileFor(*sshd_)));
    auto shared = std::make_shared<BreakableSshConnection>(own);
    model.script(kChatPath, {toolCalls({{"b1", "Bash", Json{{"command", "echo hi"}}},
                                        {"b2", "Bash", Json{{"command", "echo again"}}}}),
                             text("不应到达")});
    session = makeSession(shared);
    ASSERT_EQ(session->connectionStage(), AgentConnectionStage::connected);
    // Broken only after the session has connected, so the failure strikes the first tool call and
    // not initialize().
    shared->broken = true;
    send(QStringLiteral("运行"));

    // A single request shows that the failed result was not sent back to the model, so the second
    // scripted answer stays unused.
    EXPECT_EQ(model.requests().size(), 1);
    EXPECT_EQ(session->connectionStage(), AgentConnectionStage::failed);
    EXPECT_EQ(session->connectionError(), QStringLiteral("设备 SSH 连接已中断，请点击“重试连接”后继续。"));
    EXPECT_EQ(toolStep(QStringLiteral("b1"))->toolStatus, AgentToolStatus::failed);
    // The turn stops at b1, so b2 never gets a timeline step. The model history is therefore
    // checked separately below for calls left without a result.
    EXPECT_EQ(toolStep(QStringLiteral("b2")), nullptr);
    EXPECT_EQ(timeline(*session).last(), QStringLiteral("system:已停止当前任务。"));
    expectNoDanglingCalls(session->history());

    // A send while failed says so; a retry opens a connection of the tools' own.
    send(QStringLiteral("再试"));
    EXPECT_EQ(timeline(*session).last(), QStringLiteral("system:设备 SSH 连接已中断，请点击“重试连接”后继续。"));
    // The shared wrapper is still broken at this point, so reaching connected again proves that
    // the retry does not depend on it.
    awaitTask(session->retryConnection(), 60000);
    EXPECT_EQ(session->connectionStage(), AgentConnectionStage::connected);
    awaitTask(own->close());
}

// The command starts while the listing of the session's start still runs: both make do
// with one task root.
TEST_F(AgentDeviceSessionTest, ABackgroundTaskIsPolledWhileItRunsAndItsEndIsReported)
{
    // The task outlives its 1 s limit by enough that a loaded machine still lists it running.
    model.script(kChatPath, {toolCall("b1", "Bash", Json{{"command", "sleep 6; echo 完成"}, {"timeout_seconds", 1}}),
                             text("已在后台运行"), text("收到")});
    // The third scripted answer is for the question sent after the task has ended.
    session = makeSession();
    EXPECT_FALSE(session->isBackgroundTaskPolling());
    send(QStringLiteral("跑一下"));
    // The command outlasts its limit of 1 s, so the turn ends while the task goes on and polling
    // takes over.
    ASSERT_TRUE(spinUntil([&] { return session->isBackgroundTaskPolling(); }, 20000))
        << timeline(*session).join(u'|').toStdString();
    ASSERT_EQ(session->backgroundTasks().size(), 1);
    // The id is only known at run time, so the expected note is built from it.
    const QString id = session->backgroundTasks().first().id;
    const QString note = QStringLiteral("后台任务 ") + id + QStringLiteral(" 已完成（退出码 0）。\n\n完成");
    ASSERT_TRUE(spinUntil([&] { return timeline(*session).contains(QStringLiteral("system:") + note); }, 20000))
        << timeline(*session).join(u'|').toStdString();
    // With its only task finished, the session has nothing left to poll.
    EXPECT_FALSE(session->isBackgroundTaskPolling());

    // The note must reach the model too, not just the timeline: the next request has to carry the
    // same text as a system message.
    send(QStringLiteral("结果如何"));
    const QList<AgentModelMessage> last = requestMessages(model.requests().last());
    EXPECT_TRUE(std::any_of(last.begin(), last.end(), [&](const AgentModelMessage &m) {
        return m.role == QStringLiteral("system") && m.content == note;
    }));
}

TEST_F(AgentDeviceSessionTest, TheWorkingFolderIsChangedRememberedAndFallsBackHome)
{
    // The relative path lands in the login folder, which the session later reports as its working
    // directory.
    shell(QStringLiteral("mkdir -p proj/gone"));
    model.script(kChatPath, {text("好")});
    session = makeSession();
    const QString home = session->workingDirectory();
    // The closing 。 pins the end of the path, so a subfolder of home would not match.
    EXPECT_TRUE(session->history().first().content.contains(QStringLiteral("远程工作目录是 ") + home + u'。'));

    // The same folder, or an empty conversation, keeps the conversation.
    EXPECT_FALSE(awaitTask(session->changeWorkingDirectory(home)));
    const QString first = session->activeConversationId();
    // The return value tells whether a new conversation was started, not whether the folder
    // changed. Here the folder does change, but nothing has been said yet, so the id stays and the
    // first history message is updated to name the new folder.
    EXPECT_FALSE(awaitTask(session->changeWorkingDirectory(home + QStringLiteral("/proj"))));
    EXPECT_EQ(session->activeConversationId(), first);
    EXPECT_TRUE(session->history().first().content.contains(home + QStringLiteral("/proj。")));

    send(QStringLiteral("看看"));
    // Now that the conversation has a message, the same kind of change starts a fresh one with an
    // empty timeline.
    EXPECT_TRUE(awaitTask(session->changeWorkingDirectory(home + QStringLiteral("/proj/gone"))));
    EXPECT_NE(session->activeConversationId(), first);
    EXPECT_EQ(session->workingDirectory(), home + QStringLiteral("/proj/gone"));
    EXPECT_TRUE(session->messages().isEmpty());
    // The session is shut down before its folder is removed; the reset also leaves TearDown()
    // nothing to dispose if a later assertion fails.
    session->dispose();
    session.reset();

    // The remembered folder has gone: the next session starts at home and says so. The
    // session made its background-task folder inside it, so it is removed with that.
    const SshCommandResult removed = shell(QStringLiteral("rm -rf proj/gone"));
    // If the removal failed, the folder would still be usable and the fallback below would not be
    // exercised.
    ASSERT_EQ(removed.exitCode, std::optional<int>(0)) << removed.stderrText.toStdString();
    session = makeSession();
    // A missing folder does not count as a connection failure: the session connects, reports a
    // notice and uses home.
    EXPECT_EQ(session->connectionStage(), AgentConnectionStage::connected);
    EXPECT_EQ(session->workingDirectoryNotice(), QStringLiteral("上次使用的工作目录不可用，已返回设备用户目录。"));
    EXPECT_EQ(session->workingDirectory(), home);
}

} // namespace
