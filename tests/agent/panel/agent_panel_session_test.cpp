// The agent panel over a real robot session: the private sshd is the robot and the fake
// model service the model. The panel is the application's own view in a window; the
// test drives it by its keys as a person would and sends through its controller (the
// composer is a view of its own).
#include "agent/session/session_test_support.h"

#include "agent/panel/agent_composer_controller.h"
#include "agent/panel/agent_panel_controller.h"
#include "agent/panel/agent_question_card_state.h"
#include "agent/panel/agent_conversation_list_controller.h"
#include "device_tools/ssh/client_ssh_connector.h"
#include "device_tools/ssh/ssh_test_support.h"
#include "fixtures/net/unused_loopback_port.h"
#include "fixtures/sshd/sshd_test_suite.h"
#include "support/quick_scene_driver.h"

#include <QQmlContext>
#include <QQmlExpression>
#include <QSignalSpy>
#include "support/sshd_rig_connector.h"

namespace {

using namespace ModelAnswers;
using Json = nlohmann::ordered_json;

const char *const kPanelScene = R"(
import QtQuick
import OrvexDeck

AgentPanel {
    width: 900
    height: 760
}
)";

// Connects wherever the test points it: first to a port where nothing listens (a real
// refusal), then to the robot.
class ReroutingConnector : public SshConnector {
public:
    explicit ReroutingConnector(std::shared_ptr<SshConnector> real) : real_(std::move(real)) {}
    QCoro::Task<std::shared_ptr<SshConnection>> connect(SshConnectionProfile profile) override
    {
        // Read on every attempt, so a test can move the target between two connects of the same
        // session. Only the port is replaced; host and credentials stay as the session made them.
        if (port > 0)
            profile.port = port;
        auto connecting = real_->connect(std::move(profile));
        auto connection = co_await std::move(connecting);
        co_return connection;
    }
    // 0 passes the session's own port through; a positive value overrides it.
    int port = 0;

private:
    std::shared_ptr<SshConnector> real_;
};

// Joins the sshd rig with the agent session helpers. A test scripts the model's replies, shows the
// panel, and then acts either through controller or by tapping scene items by key. The connector
// is shared with the session, so a test can still reroute it after the panel is up.
class AgentPanelDeviceSession : public SshdTestSuite, public AgentSessionTestBase {
protected:
    void SetUp() override
    {
        SshdTestSuite::SetUp();
        // Host keys go to a file in the scratch folder, apart from any other known hosts list.
        connector = std::make_shared<ReroutingConnector>(std::make_shared<SshdRigConnector>(
            std::make_shared<SshKnownHosts>(scratch.filePath(QStringLiteral("known_hosts.json")))));
    }
    void TearDown() override
    {
        // The QML scene holds a plain pointer to the session, so it must be unloaded first. The
        // session is still null when a test ended before showPanel made one.
        scene.unload();
        if (session)
            session->dispose();
    }

    // The session the workbench would make for the robot, shown in the panel.
    void showPanel()
    {
        // Must run after the model is scripted and the connector's port is set, since the session
        // may use both from here on. A failed ASSERT leaves only this function, which is why
        // callers wrap it in ASSERT_NO_FATAL_FAILURE.
        AgentChatSession::Options opts = options();
        opts.connector = connector;
        opts.sshPort = sshd_->port();
        session = std::make_unique<AgentChatSession>(QStringLiteral("device:panel"), sshd_->host(), sshd_->password(),
                                                     sshd_->user(), nullptr, nullptr, opts);
        ASSERT_TRUE(scene.loadScene(kPanelScene, QStringLiteral("AgentPanelScene.qml"),
                                    {{QStringLiteral("session"), QVariant::fromValue<QObject *>(session.get())}},
                                    QSize(900, 760)));
        // The panel makes its own controller; this is a borrowed pointer, valid only while the
        // scene is loaded.
        controller = scene.root()->property("controller").value<AgentPanelController *>();
        ASSERT_NE(controller, nullptr);
    }
    void showConnectedPanel()
    {
        ASSERT_NO_FATAL_FAILURE(showPanel());
        // On a timeout the session's own connection error is printed, or an empty string if it has
        // none.
        ASSERT_TRUE(spinUntil([&] { return session->connectionStage() == AgentConnectionStage::connected; }, 60000))
            << session->connectionError().value_or(QString()).toStdString();
    }
    bool turnDone() { return spinUntil([&] { return !session->isRunning(); }, 60000); }
    // Waits for the run to start before waiting for it to end: right after send() the session may
    // not be running yet, and turnDone() alone would then succeed at once. Not usable for a turn
    // that needs a tap or a stop midway, as it returns only when the turn is over.
    bool sendAndFinish(const QString &text)
    {
        controller->send(text);
        return spinUntil([&] { return session->isRunning(); }, 10000) && turnDone();
    }
    QStringList shownTexts(const QString &key) { return scene.texts(key); }

    std::shared_ptr<ReroutingConnector> connector;
    // Declared before scene, so it is destroyed after it and outlives the items that point to it.
    std::unique_ptr<AgentChatSession> session;
    // Waits made by the scene driver give up after 30 seconds.
    QuickSceneDriver scene{[](const std::function<bool()> &condition) { return spinUntil(condition, 30000); }};
    AgentPanelController *controller = nullptr;
};

// What assistive technology hears of a view: its label and whether it is selected.
QVariant announced(QQuickItem *item, const char *property)
{
    // Accessible is an attached QML property, out of reach of a plain property() call, so it is
    // read by evaluating an expression in the item's own context: "name" becomes Accessible.name.
    // An expression that fails yields an invalid QVariant, which reads as false or an empty
    // string.
    QQmlExpression expression(qmlContext(item), item, QStringLiteral("Accessible.") + QLatin1String(property));
    return expression.evaluate();
}

Server::Piece reasoningPiece(const char *text)
{
    // Reasoning travels in its own field of the streamed chunk, beside the content field that
    // carries the reply text.
    return Server::event(chunk({{"reasoning_content", text}}));
}

TEST_F(AgentPanelDeviceSession, AStreamedReplyWithReasoningAndCommandsShowsItsCards)
{
    // The arguments are JSON inside a JSON string, hence the dump() of the inner object.
    const Json call{{"index", 0}, {"id", "c1"}, {"type", "function"},
                    {"function", {{"name", "run_command"}, {"arguments", Json{{"command", "echo 来自机器人"}}.dump()}}}};
    // One prompt uses both scripted streams: the first ends with the finish reason tool_calls, so
    // the session runs the command and asks the model again; the second gives the closing text in
    // two pieces, 80 ms apart.
    model.script(kChatPath,
                 {Server::eventStream({reasoningPiece("**Checking the robot** first"),
                                       Server::event(chunk({{"tool_calls", Json::array({call})}})),
                                       Server::event(chunk(Json::object(), "tool_calls")), Server::done()}),
                  Server::eventStream({Server::event(chunk({{"content", "机器人"}})),
                                       Server::event(chunk({{"content", "一切正常。"}}), std::chrono::milliseconds(80)),
                                       Server::event(chunk(Json::object(), "stop")), Server::done()})});
    ASSERT_NO_FATAL_FAILURE(showConnectedPanel());
    ASSERT_TRUE(scene.waitShown(QStringLiteral("agent-empty-invitation")));
    EXPECT_TRUE(shownTexts(QStringLiteral("agent-empty-invitation")).contains(QStringLiteral("想问设备什么？")));

    ASSERT_TRUE(sendAndFinish(QStringLiteral("机器人状态如何？")));
    QString reasoningId;
    QString commandId;
    // The work card is keyed by the first reasoning message in its group, so later ones must not
    // overwrite the id. The script has a single command, so its id needs no such guard.
    for (const AgentChatMessage &m : session->messages()) {
        if (m.role == AgentMessageRole::reasoning && reasoningId.isEmpty())
            reasoningId = m.id;
        if (m.role == AgentMessageRole::tool)
            commandId = m.id;
    }
    ASSERT_FALSE(reasoningId.isEmpty());
    ASSERT_FALSE(commandId.isEmpty());
    EXPECT_TRUE(scene.waitShown(QStringLiteral("agent-work-process-") + reasoningId))
        << "the reasoning and the command fold into one work card";
    // The command's card sits inside the folded work card and is looked for only after this tap
    // opens it.
    scene.tap(QStringLiteral("agent-work-process-toggle"));
    EXPECT_TRUE(scene.waitShown(QStringLiteral("agent-tool-card-") + commandId)) << "the command has its card";
    EXPECT_TRUE(scene.waitGone(QStringLiteral("agent-empty-invitation")));
    EXPECT_FALSE(scene.shown(QStringLiteral("agent-thinking-timer"))) << "the reply has come";
}

TEST_F(AgentPanelDeviceSession, StopEndsTheRunMidwayAndTheThinkingTimerGoes)
{
    model.script(kChatPath, {stalled()});
    ASSERT_NO_FATAL_FAILURE(showConnectedPanel());
    // Sent without sendAndFinish, which would wait for the end of the turn before stop() could be
    // called.
    controller->send(QStringLiteral("慢慢想"));
    ASSERT_TRUE(spinUntil([&] { return session->isRunning(); }, 10000));
    controller->stop();
    ASSERT_TRUE(turnDone());
    EXPECT_EQ(timeline(*session).last(), QStringLiteral("system:已停止当前任务。"));
    EXPECT_TRUE(scene.waitGone(QStringLiteral("agent-thinking-timer")));
}

TEST_F(AgentPanelDeviceSession, TheQuestionCardAnswersTheAgentInsideTheTurn)
{
    // The script gives the question no id; the id used below is assigned on the application's
    // side.
    const Json questions = Json::array({Json{{"question", "用哪个串口？"}, {"options", Json::array({"ttyUSB0", "ttyACM0"})}}});
    // The second reply is fetched only after the question has been answered, because the tool call
    // has no result until then. The turn therefore keeps running while the card is up.
    model.script(kChatPath, {toolCall("q1", "AskUserQuestion", Json{{"questions", questions}}), text("好的，用 ttyACM0。")});
    ASSERT_NO_FATAL_FAILURE(showConnectedPanel());
    controller->send(QStringLiteral("连上串口"));
    ASSERT_TRUE(scene.waitShown(QStringLiteral("agent-question-card")));
    scene.settle(); // the card lays out its questions before it takes a tap
    EXPECT_TRUE(shownTexts(QStringLiteral("agent-question-card")).contains(QStringLiteral("用哪个串口？")));
    EXPECT_FALSE(scene.isEnabled(QStringLiteral("agent-question-submit"))) << "nothing chosen yet";
    // Option keys are made of the question's id and the option's label, so the id has to be read
    // from the live card before the tap.
    const QString questionId =
        controller->questionCard()->questions().first().toMap().value(QStringLiteral("id")).toString();
    scene.tap(QStringLiteral("agent-question-option-") + questionId + QStringLiteral("-ttyACM0"));
    // Waited for, not read once, since the button follows the choice through QML bindings.
    ASSERT_TRUE(spinUntil([&] { return scene.isEnabled(QStringLiteral("agent-question-submit")); }));
    scene.tap(QStringLiteral("agent-question-submit"));
    ASSERT_TRUE(scene.waitGone(QStringLiteral("agent-question-card")));
    ASSERT_TRUE(turnDone());
    EXPECT_EQ(timeline(*session).last(), QStringLiteral("assistant:好的，用 ttyACM0。"));
    // The last request is the one that fetched the closing text, and its last message is the tool
    // result with the user's choice. Only the chosen label is searched for, so the wording around
    // it is free to change.
    const Json answer = model.requests().last().json()["messages"].back();
    EXPECT_NE(answer.value("content", std::string()).find("ttyACM0"), std::string::npos) << answer.dump();
}

TEST_F(AgentPanelDeviceSession, TheToDoStripFoldsTheModelsListToItsSummary)
{
    // One of the three entries is completed, which gives the 1/3 in the folded title.
    const Json todos = Json::array({Json{{"content", "读取日志"}, {"status", "completed"}},
                                    Json{{"content", "重启节点"}, {"status", "in_progress"}},
                                    Json{{"content", "验证话题"}, {"status", "pending"}}});
    model.script(kChatPath, {toolCall("t1", "TodoWrite", Json{{"todos", todos}}), text("计划已列好。")});
    ASSERT_NO_FATAL_FAILURE(showConnectedPanel());
    ASSERT_TRUE(sendAndFinish(QStringLiteral("修好 talker")));
    ASSERT_TRUE(scene.waitShown(QStringLiteral("agent-todo-strip")));
    EXPECT_EQ(shownTexts(QStringLiteral("agent-todo-title")), QStringList{QStringLiteral("已完成 1/3")});
    scene.tap(QStringLiteral("agent-todo-toggle"));
    // Rows count from 0, so row 2 is the last of the three and row 1 is the entry in progress.
    ASSERT_TRUE(scene.waitShown(QStringLiteral("agent-todo-row-2")));
    EXPECT_EQ(shownTexts(QStringLiteral("agent-todo-title")), QStringList{QStringLiteral("任务清单")});
    // The row's first text is its glyph; mid(1) drops it and leaves the content and the status
    // label.
    EXPECT_EQ(shownTexts(QStringLiteral("agent-todo-row-1")).mid(1), (QStringList{QStringLiteral("重启节点"), QStringLiteral("进行中")}))
        << "after its status glyph";
}

TEST_F(AgentPanelDeviceSession, ABackgroundTaskIsStoppedFromItsStrip)
{
    // The command sleeps for 120 seconds but has a limit of 1, and turnDone() waits no more than
    // 60. The turn can thus finish in time only if the command is moved to the background instead
    // of being waited for.
    model.script(kChatPath, {toolCall("b1", "Bash", Json{{"command", "sleep 120"}, {"timeout_seconds", 1}}),
                             text("已在后台运行")});
    ASSERT_NO_FATAL_FAILURE(showConnectedPanel());
    ASSERT_TRUE(sendAndFinish(QStringLiteral("跑一个长任务")));
    ASSERT_TRUE(scene.waitShown(QStringLiteral("agent-background-task-strip")))
        << timeline(*session).join(u'|').toStdString();
    EXPECT_EQ(shownTexts(QStringLiteral("agent-background-task-title")), QStringList{QStringLiteral("后台任务")});
    EXPECT_FALSE(scene.shown(QStringLiteral("agent-background-task-expand"))) << "one task: no expand button";
    // The id is assigned when the task is created, so the stop button's key can be built only now.
    const QString id = session->backgroundTasks().first().id;
    scene.settle(); // the strip takes its place under the header before it takes a tap
    scene.tap(QStringLiteral("agent-background-task-stop-") + id);
    EXPECT_TRUE(scene.waitGone(QStringLiteral("agent-background-task-strip"))) << timeline(*session).join(u'|').toStdString();
    // The strip going away shows only the view's side; this checks the session's own list. A
    // stopped task may stay listed with another status, and an empty list passes too.
    EXPECT_TRUE(spinUntil([&] {
        const auto tasks = session->backgroundTasks();
        return std::none_of(tasks.cbegin(), tasks.cend(), [](const AgentBackgroundTask &t) {
            return t.status == AgentBackgroundTaskStatus::running;
        });
    }));
}

TEST_F(AgentPanelDeviceSession, AFailedTurnOffersItsPromptBackToTheComposer)
{
    // The prompt is sent once, yet six failures are queued, so an attempt repeated within the turn
    // meets a failure again.
    model.script(kChatPath, {unavailable(), unavailable(), unavailable(), unavailable(), unavailable(), unavailable()});
    ASSERT_NO_FATAL_FAILURE(showConnectedPanel());
    ASSERT_TRUE(sendAndFinish(QStringLiteral("检查 LED")));
    ASSERT_TRUE(scene.waitShown(QStringLiteral("agent-restore-failed-input-1"))) << timeline(*session).join(u'|').toStdString();
    ASSERT_NE(controller->composer(), nullptr);
    // controller->send() bypasses the composer's text, so the field is empty here and whatever it
    // holds after the tap came from the restore.
    ASSERT_EQ(controller->composer()->textController()->text(), QString());
    scene.tap(QStringLiteral("agent-restore-failed-input-1"));
    EXPECT_EQ(controller->composer()->textController()->text(), QStringLiteral("检查 LED")) << "the prompt is back";
    // The input is looked up again on each poll and may be null while it is not shown.
    EXPECT_TRUE(spinUntil([&] { QQuickItem *input = scene.shown(QStringLiteral("agent-composer-input"));
                                return input && input->hasActiveFocus(); }))
        << "and the composer has the focus";
}

TEST_F(AgentPanelDeviceSession, ARefusedConnectionSaysSoAndRetryingRecovers)
{
    // Set before the panel is shown, so that the first attempt already goes to the dead port.
    // showPanel() is used because showConnectedPanel() would wait for a connection that cannot
    // come.
    connector->port = unusedLoopbackPort();
    ASSERT_NO_FATAL_FAILURE(showPanel());
    ASSERT_TRUE(scene.waitShown(QStringLiteral("agent-connection-failed")));
    const QStringList texts = shownTexts(QStringLiteral("agent-connection-failed"));
    EXPECT_TRUE(texts.contains(QStringLiteral("设备连接失败")));
    // value(0) returns an empty string when the list has no entries, so a missing error text fails
    // the check instead of reading out of range.
    EXPECT_FALSE(shownTexts(QStringLiteral("agent-connection-error")).value(0).isEmpty());
    EXPECT_FALSE(scene.shown(QStringLiteral("agent-empty-invitation")));

    // With the override off, the same session's next attempt uses the sshd port it was given in
    // showPanel(). Nothing is rebuilt; the retry button alone has to recover.
    connector->port = 0;
    scene.tap(QStringLiteral("agent-retry-connection"));
    ASSERT_TRUE(spinUntil([&] { return session->connectionStage() == AgentConnectionStage::connected; }, 60000))
        << session->connectionError().value_or(QString()).toStdString();
    EXPECT_TRUE(scene.waitShown(QStringLiteral("agent-empty-invitation")));
    EXPECT_FALSE(scene.shown(QStringLiteral("agent-connection-failed")));
}

TEST_F(AgentPanelDeviceSession, TheWorkingFolderWarningOffersToChooseAnother)
{
    // The last session worked in a folder that has gone since.
    {
        AgentChatSession::Options opts = options();
        opts.connector = connector;
        opts.sshPort = sshd_->port();
        // Has the same key, host and user as the session showPanel() makes later, so that one
        // takes up the folder this one leaves behind.
        AgentChatSession last(QStringLiteral("device:panel"), sshd_->host(), sshd_->password(), sshd_->user(), nullptr,
                              nullptr, opts);
        awaitTask(last.initialize(), 60000);
        // A connection apart from the session's, so it can still remove the folder once the
        // session is disposed.
        std::shared_ptr<SshConnection> shell = awaitTask(connector->connect(ssh_test::profileFor(*sshd_)));
        // The folder must exist before the session is told to change to it. The relative name
        // means the same place for both only because the shell and the session start in the same
        // directory.
        ASSERT_EQ(awaitTask(shell->runCommand(QStringLiteral("mkdir -p gone-folder"))).exitCode, std::optional<int>(0));
        awaitTask(last.changeWorkingDirectory(last.workingDirectory() + QStringLiteral("/gone-folder")));
        last.dispose();
        // dispose() is not awaited; the pause lets work it may have left running end before the
        // folder is removed.
        QTest::qWait(300);
        ASSERT_EQ(awaitTask(shell->runCommand(QStringLiteral("rm -rf gone-folder"))).exitCode, std::optional<int>(0));
        awaitTask(shell->close());
    }
    ASSERT_NO_FATAL_FAILURE(showConnectedPanel());
    ASSERT_TRUE(scene.waitShown(QStringLiteral("agent-workspace-warning")));
    // The text is compared by its ending, so anything the panel puts in front of the sentence does
    // not matter.
    const QString warning = shownTexts(QStringLiteral("agent-workspace-warning-text")).value(0);
    EXPECT_TRUE(warning.endsWith(QStringLiteral("工作目录不可用，已返回设备用户目录。"))) << warning.toStdString();

    QString offered;
    // Takes the place of the folder picker: it records the folder it was asked to start from and
    // returns nullopt, meaning nothing was chosen, so the session's working directory stays as it
    // is for the comparison below.
    controller->conversations()->pickDirectory = [&](AgentChatSession *, QString from) -> QCoro::Task<std::optional<QString>> {
        offered = from;
        co_return std::nullopt;
    };
    scene.tap(QStringLiteral("agent-workspace-reselect"));
    ASSERT_TRUE(spinUntil([&] { return !offered.isEmpty(); }, 10000)) << "重新选择 opens the picker";
    EXPECT_EQ(offered, session->workingDirectory()) << "at the home folder it fell back to";
}

TEST_F(AgentPanelDeviceSession, APlanIsRefinedOrCarriedOutFromItsCard)
{
    // The first reply becomes the plan; the second answers the run button's prompt.
    model.script(kChatPath, {text("1. 停止 talker\n2. 重启节点"), text("已按计划重启 talker。")});
    ASSERT_NO_FATAL_FAILURE(showConnectedPanel());
    AgentComposerController *composer = controller->composer();
    ASSERT_NE(composer, nullptr);
    // Set before the prompt goes out, since the plan card is expected for a turn sent in plan
    // mode.
    composer->setPlanMode(true);
    ASSERT_TRUE(sendAndFinish(QStringLiteral("整理重启 talker 的计划")));
    ASSERT_TRUE(scene.waitShown(QStringLiteral("agent-plan-result-card"))) << timeline(*session).join(u'|').toStdString();
    EXPECT_EQ(shownTexts(QStringLiteral("agent-plan-title")), QStringList{QStringLiteral("执行计划")});

    // A leftover draft with plan mode off is the opposite of what the guidance button should
    // leave, so both checks after the tap prove a change and cannot pass by chance.
    composer->textController()->setText(QStringLiteral("旧的草稿"));
    composer->setPlanMode(false);
    scene.settle(); // the buttons take their place under the plan
    scene.tap(QStringLiteral("agent-plan-continue-guidance"));
    EXPECT_TRUE(composer->planMode()) << "further guidance is written in plan mode";
    EXPECT_EQ(composer->textController()->text(), QString());
    EXPECT_TRUE(spinUntil([&] { QQuickItem *input = scene.shown(QStringLiteral("agent-composer-input"));
                                return input && input->hasActiveFocus(); }));

    // Plan mode is on again from the guidance tap, so the button has to turn it off itself before
    // its prompt is sent.
    scene.tap(QStringLiteral("agent-plan-run"));
    // The tap starts the turn, so this repeats the two waits of sendAndFinish without its send.
    ASSERT_TRUE(spinUntil([&] { return session->isRunning(); }, 10000) && turnDone());
    EXPECT_FALSE(composer->planMode()) << "the plan is carried out, no longer refined";
    const QStringList steps = timeline(*session);
    // Keeps the start index of mid() below from going negative.
    ASSERT_GE(steps.size(), 2);
    EXPECT_EQ(steps.mid(steps.size() - 2),
              (QStringList{QStringLiteral("user:请根据刚才的计划开始实施。"), QStringLiteral("assistant:已按计划重启 talker。")}));
    // Compared whole, unlike the search in the question test: any plan instructions added around
    // the prompt would make it fail.
    const Json asked = model.requests().last().json()["messages"].back();
    EXPECT_EQ(asked.value("content", std::string()), "请根据刚才的计划开始实施。") << "sent outside plan mode: " << asked.dump();
}

TEST_F(AgentPanelDeviceSession, TheFindMatchIsTheGroupAnnouncedAsSelected)
{
    model.script(kChatPath, {text("talker 正在运行。")});
    ASSERT_NO_FATAL_FAILURE(showConnectedPanel());
    ASSERT_TRUE(sendAndFinish(QStringLiteral("talker 在运行吗？")));
    const QList<AgentChatMessage> messages = session->messages();
    // Exactly the prompt and the reply, so first() and last() below name one each.
    ASSERT_EQ(messages.size(), 2) << timeline(*session).join(u'|').toStdString();
    const QString prompt = QStringLiteral("agent-message-semantics-") + messages.first().id;
    const QString reply = QStringLiteral("agent-message-semantics-") + messages.last().id;
    ASSERT_TRUE(scene.waitShown(reply));
    EXPECT_EQ(announced(scene.shown(prompt), "name").toString(), QStringLiteral("你的消息"));
    EXPECT_EQ(announced(scene.shown(reply), "name").toString(), QStringLiteral("OrvexDeck Agent 消息"));
    // The starting state: without it, a reply that was selected all along would pass the first
    // search.
    EXPECT_FALSE(announced(scene.shown(reply), "selected").toBool());

    ASSERT_TRUE(controller->openSearch());
    // Each query fits one message only. The prompt has 在运行 but not 正在运行, so this one finds the
    // reply; the reply lacks the closing 吗, so 在运行吗 further down finds the prompt.
    controller->searchQuery()->setText(QStringLiteral("正在运行"));
    EXPECT_TRUE(spinUntil([&] { return announced(scene.shown(reply), "selected").toBool(); })) << "the lit reply";
    // Read at once, without a wait: by the time the new match is selected, the other group must
    // already be unselected.
    EXPECT_FALSE(announced(scene.shown(prompt), "selected").toBool());
    controller->searchQuery()->setText(QStringLiteral("在运行吗"));
    EXPECT_TRUE(spinUntil([&] { return announced(scene.shown(prompt), "selected").toBool(); }));
    EXPECT_FALSE(announced(scene.shown(reply), "selected").toBool()) << "one group at a time";
    controller->closeSearch();
    EXPECT_TRUE(spinUntil([&] { return !announced(scene.shown(prompt), "selected").toBool(); })) << "none once find closes";
}

// The panel's composer over two real conversations that never reach a robot.
class AgentPanelComposerLifecycle : public ::testing::Test, public AgentSessionTestBase {
protected:
    // Each call takes its own key, so two sessions count as different conversations. The fixture
    // has no sshd rig, and the port has no listener, so a connection attempt would be refused.
    std::unique_ptr<AgentChatSession> unreachableSession(const QString &key)
    {
        AgentChatSession::Options opts = options();
        opts.sshPort = unusedLoopbackPort();
        return std::make_unique<AgentChatSession>(key, QStringLiteral("127.0.0.1"), QStringLiteral("pw"), QStringLiteral("pi"),
                                                  nullptr, nullptr, opts);
    }
};

TEST_F(AgentPanelComposerLifecycle, TheSameSessionKeepsTheComposerAnotherDropsItsAttachmentsAndPlanMode)
{
    auto first = unreachableSession(QStringLiteral("device:first"));
    auto second = unreachableSession(QStringLiteral("device:second"));
    {
        // The inner scope ends the panel's life before the sessions it points to are disposed.
        AgentPanelController panel;
        panel.setSession(first.get());
        AgentComposerController *composer = panel.composer();
        ASSERT_NE(composer, nullptr);
        AgentAttachment file;
        file.id = QStringLiteral("f1");
        file.name = QStringLiteral("log.txt");
        // Puts in text and one attachment together, so the checks below can tell which of them
        // survives a change of session.
        composer->restoreDraft({QStringLiteral("草稿"), {file}});
        EXPECT_EQ(composer->attachmentList().size(), 1) << "the restored file shows as a chip";
        composer->setPlanMode(true);

        // Setting the session it already has must change nothing: draft, file and plan mode all
        // stay.
        panel.setSession(first.get());
        EXPECT_EQ(composer->textController()->text(), QStringLiteral("草稿"));
        EXPECT_EQ(composer->attachments().size(), 1);
        EXPECT_TRUE(composer->planMode());

        // For another session the text is carried over, while the attachments and plan mode are
        // dropped. The composer object is the same one, now bound to the second session, so
        // pointers to it held by a view stay valid.
        panel.setSession(second.get());
        EXPECT_EQ(panel.composer(), composer) << "one composer for the panel's life";
        EXPECT_EQ(composer->session(), second.get());
        EXPECT_EQ(composer->textController()->text(), QStringLiteral("草稿"));
        EXPECT_TRUE(composer->attachments().isEmpty());
        EXPECT_FALSE(composer->planMode());

        // After this composer() returns null, and the local composer pointer must not be used
        // again.
        panel.dispose();
        EXPECT_FALSE(panel.speechRecognizerCreated()) << "a panel that never listened made no recogniser";
        EXPECT_EQ(panel.composer(), nullptr);
    }
    EXPECT_FALSE(first->isRunning()) << "the sessions outlive the panel";
    // The panel only borrowed the sessions, so disposing them is left to the test that made them.
    first->dispose();
    second->dispose();
}

} // namespace
