// The phone agent section over the device's real chat session, as the device workspace
// makes it: on one SSH connection to the private sshd (the device), shared and never
// closed by the session, with the fake model service as the model. The section is the
// application's own view in a window; the test taps it as a person would.
#include "agent/session/session_test_support.h"

#include "device_tools/ssh/ssh_test_support.h"
#include "fixtures/sshd/sshd_test_suite.h"
#include "mobile/agent/mobile_agent_settings_sheet_controller.h"
#include "mobile_agent_rig.h"
#include "support/sshd_rig_connector.h"

namespace {

using namespace ModelAnswers;
using Json = nlohmann::ordered_json;

// Joins the sshd suite, which plays the device, with the helpers for agent sessions. SetUp() opens
// the connection, showConnected() builds the session and the rig on it, and TearDown() takes them
// down in reverse.
class MobileAgentSession : public SshdTestSuite, public AgentSessionTestBase {
protected:
    void SetUp() override
    {
        // The suite's own set-up comes first because the profile below is made from sshd_. The
        // known hosts go to a file in the scratch directory, apart from the user's own.
        SshdTestSuite::SetUp();
        auto connector = std::make_shared<SshdRigConnector>(
            std::make_shared<SshKnownHosts>(scratch.filePath(QStringLiteral("known_hosts.json"))));
        connection = awaitTask(connector->connect(ssh_test::profileFor(*sshd_)));
        ASSERT_TRUE(connection);
    }
    // Also runs after a SetUp() that failed, when session and connection may still be null; hence
    // the two checks.
    void TearDown() override
    {
        // The rig's scene borrows the session, so it goes first. The session is then disposed
        // before it is released, and the connection, which the session only shares, is closed last
        // by the test itself.
        rig.reset();
        if (session)
            session->dispose();
        session.reset();
        if (connection)
            awaitTask(connection->close());
    }

    // Call it inside ASSERT_NO_FATAL_FAILURE: a failed ASSERT here returns from this helper alone,
    // and the test body would go on with a session that is not connected.
    void showConnected(bool isIOS = false)
    {
        session = std::make_unique<AgentChatSession>(QStringLiteral("DEVICE:phone@agent"), sshd_->host(), sshd_->password(),
                                                     sshd_->user(), nullptr, connection, options());
        rig = std::make_unique<MobileAgentRig>();
        // Nothing in this helper asks the session to connect; showing the section starts it, and
        // the wait below follows its stage.
        ASSERT_TRUE(rig->show(session.get(), isIOS));
        ASSERT_TRUE(spinUntil([&] { return session->connectionStage() == AgentConnectionStage::connected; }, 60000))
            << session->connectionError().value_or(QString()).toStdString();
        ASSERT_TRUE(rig->scene.waitShown(QStringLiteral("mobile-agent-empty")));
    }
    // Sets the text through the controller, without key events.
    void type(const QString &text) { rig->controller->setInputText(text); }
    // Holds at once if no turn has begun, so a test first waits for a sign of the running turn
    // before calling it.
    bool turnDone() { return spinUntil([&] { return !session->isRunning(); }, 60000); }

    std::shared_ptr<SshConnection> connection;
    std::unique_ptr<AgentChatSession> session;
    std::unique_ptr<MobileAgentRig> rig;
};

TEST_F(MobileAgentSession, AReplyRunsItsCommandOnTheDevice)
{
    // Two scripted answers make one turn: the first asks for the command, and the second is the
    // reply once the command's output has gone back to the model.
    model.script(kChatPath, {toolCall("c1", "run_command", Json{{"command", "echo 来自手机 > phone-agent.txt && cat phone-agent.txt"}}),
                             text("已在设备上写入 **phone-agent.txt**。")});
    ASSERT_NO_FATAL_FAILURE(showConnected());
    EXPECT_EQ(rig->scene.texts(QStringLiteral("mobile-agent-status")), QStringList{QStringLiteral("Agent 已就绪")});
    type(QStringLiteral("在设备上写个文件"));
    rig->scene.tap(QStringLiteral("mobile-agent-send"));
    // Without this wait turnDone() could see the session before the turn starts and report it as
    // finished.
    ASSERT_TRUE(spinUntil([&] { return session->isRunning(); }, 10000));
    ASSERT_TRUE(turnDone());
    EXPECT_EQ(rig->controller->inputText(), QString()) << "the input went with the message";

    const QStringList lines = timeline(*session);
    // The three lines are the user's message, the tool call and the reply, which is why index 1
    // below is the tool message.
    ASSERT_EQ(lines.size(), 3) << lines.join(u'|').toStdString();
    const AgentChatMessage tool = session->messages().at(1);
    EXPECT_EQ(tool.toolStatus, AgentToolStatus::completed);
    EXPECT_NE(tool.content.indexOf(QStringLiteral("来自手机")), -1) << tool.content.toStdString();
    // The file is on the device, written by the command over the shared connection.
    QFile written(sshd_->home() + QStringLiteral("/phone-agent.txt"));
    // The sshd runs on this machine, so its home directory can be read as a local path.
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()).trimmed(), QStringLiteral("来自手机"));

    // User and assistant bubbles add nothing to this list; the tool's bubble is the one with a
    // title.
    EXPECT_EQ(rig->messageTitles(), QStringList{QStringLiteral("执行命令 · 已完成")});
    EXPECT_TRUE(rig->scene.shown(QStringLiteral("mobile-agent-markdown"))) << "the reply is Markdown";
    // A command after the turn still succeeds, which it could not do if the session had closed the
    // connection.
    const SshCommandResult still = awaitTask(connection->runCommand(QStringLiteral("echo still")));
    EXPECT_EQ(still.stdoutText.trimmed(), QStringLiteral("still")) << "the session never closes the shared connection";
}

TEST_F(MobileAgentSession, TheModelsQuestionIsAnsweredOnTheCard)
{
    // The question carries no id, only its text and options.
    const Json questions = Json::array({Json{{"question", "用哪个串口？"}, {"options", Json::array({"ttyUSB0", "ttyACM0"})}}});
    model.script(kChatPath, {toolCall("q1", "AskUserQuestion", Json{{"questions", questions}}), text("好的，用 ttyACM0。")});
    ASSERT_NO_FATAL_FAILURE(showConnected(true));
    type(QStringLiteral("连上串口"));
    rig->scene.tap(QStringLiteral("mobile-agent-send"));
    ASSERT_TRUE(rig->scene.waitShown(QStringLiteral("mobile-agent-question-card")));
    rig->scene.settle();
    EXPECT_TRUE(rig->scene.texts(QStringLiteral("mobile-agent-question-card")).contains(QStringLiteral("1 个问题")));
    EXPECT_FALSE(rig->scene.isEnabled(QStringLiteral("mobile-agent-question-confirm")));
    // The model sent no id, so the one in use is read back from the card; the option's item name
    // contains it.
    const QString id = rig->controller->questionCard()->questions().first().toMap().value(QStringLiteral("id")).toString();
    rig->scene.tap(QStringLiteral("mobile-agent-question-option-") + id + QStringLiteral("-ttyACM0"));
    ASSERT_TRUE(spinUntil([&] { return rig->scene.isEnabled(QStringLiteral("mobile-agent-question-confirm")); }));
    rig->scene.tap(QStringLiteral("mobile-agent-question-confirm"));
    ASSERT_TRUE(rig->scene.waitGone(QStringLiteral("mobile-agent-question-card")));
    ASSERT_TRUE(turnDone());
    EXPECT_EQ(timeline(*session).last(), QStringLiteral("assistant:好的，用 ttyACM0。"));
    // The last request carries the answer back to the model: its final message must name the
    // chosen port.
    const Json answer = model.requests().last().json()["messages"].back();
    EXPECT_NE(answer.value("content", std::string()).find("ttyACM0"), std::string::npos) << answer.dump();
}

TEST_F(MobileAgentSession, StopEndsTheTurnMidRun)
{
    // The answer stalls, so the turn stays open until the stop button ends it.
    model.script(kChatPath, {stalled()});
    ASSERT_NO_FATAL_FAILURE(showConnected());
    type(QStringLiteral("慢慢想"));
    rig->scene.tap(QStringLiteral("mobile-agent-send"));
    // The stop button being shown proves that the turn runs, so the turnDone() below really waits
    // for its end.
    ASSERT_TRUE(rig->scene.waitShown(QStringLiteral("mobile-agent-stop")));
    EXPECT_FALSE(rig->scene.isEnabled(QStringLiteral("mobile-agent-new")));
    rig->scene.tap(QStringLiteral("mobile-agent-stop"));
    ASSERT_TRUE(turnDone());
    EXPECT_EQ(timeline(*session).last(), QStringLiteral("system:已停止当前任务。"));
    EXPECT_TRUE(rig->scene.waitShown(QStringLiteral("mobile-agent-send")));
    EXPECT_TRUE(rig->scene.isEnabled(QStringLiteral("mobile-agent-new")));
}

TEST_F(MobileAgentSession, TheSheetsConnectionTestAsksTheModel)
{
    // The first test consumes the success and the second the failure. The third run, with a blank
    // model, expects the message about missing fields.
    model.script(kChatPath, {whole("OK"), unavailable()});
    ASSERT_NO_FATAL_FAILURE(showConnected());
    AgentChatSession *chat = session.get();
    // The callback holds a plain pointer to the session. The sheet is local to the test and ends
    // before TearDown() releases the session.
    MobileAgentSettingsSheetController sheet(session->settings(),
                                             [chat](AgentSettings value) { return chat->testSettings(std::move(value)); });
    awaitTask(sheet.runTest());
    EXPECT_EQ(sheet.testMessage(), QStringLiteral("模型连接成功。"));
    EXPECT_TRUE(sheet.testSucceeded());
    awaitTask(sheet.runTest());
    EXPECT_FALSE(sheet.testSucceeded());
    EXPECT_FALSE(sheet.testMessage().isEmpty());
    EXPECT_NE(sheet.testMessage(), QStringLiteral("模型连接成功。"));
    sheet.setModel(QStringLiteral("  "));
    awaitTask(sheet.runTest());
    EXPECT_EQ(sheet.testMessage(), QStringLiteral("请先填写模型地址和模型名称。"));
    EXPECT_FALSE(sheet.testSucceeded());
}

TEST_F(MobileAgentSession, AConnectionTestFromASheetTheSectionHasLetGoOfAsksNothing)
{
    model.script(kChatPath, {whole("OK")});
    ASSERT_NO_FATAL_FAILURE(showConnected());
    MobileAgentPanelController::SettingsTest test;
    // Stands in for the settings sheet: it keeps the test callback it was given and answers
    // nullopt, as a sheet closed without saving. The callback thus outlives the sheet it was made
    // for.
    rig->controller->editSettings = [&](AgentSettings, MobileAgentPanelController::SettingsTest given)
        -> QCoro::Task<std::optional<AgentSettings>> {
        test = std::move(given);
        co_return std::nullopt;
    };
    awaitTask(rig->controller->openSettingsNow());
    ASSERT_TRUE(test);

    // The section shows no session any more; the session itself lives on.
    rig->scene.root()->setProperty("session", QVariant::fromValue<QObject *>(nullptr));
    ASSERT_EQ(rig->controller->session(), nullptr);
    // Taken after the section let go of the session, so any request from the callback below would
    // raise the count.
    const qsizetype asked = model.requests().size();
    // The session is alive and could still answer; the callback must refuse because the section no
    // longer shows it.
    EXPECT_EQ(awaitTask(test(session->settings())), QStringLiteral("会话已关闭。"));
    EXPECT_EQ(model.requests().size(), asked);
}

} // namespace
