/*
 * Drives the application's agent panel end to end against a loopback robot, finding items by
 * object name and polling with spinUntil, since logins, layout and replies arrive asynchronously.
 * Two tests write a conversation to the file store before the app starts and check how the panel
 * brings it back; the other starts with no conversation and talks to a model whose replies are
 * scripted in the fake account service. Setup order matters throughout: private network, loopback,
 * robot fleet, fresh profile, any stored conversation, then the Journey. Each reply is scripted
 * before the tap that makes the agent ask for it.
 */
#include "support/root_journey.h"

#include "agent/panel/agent_composer_controller.h"
#include "connected_agent_panel.h"
#include "agent/panel/agent_question_card_state.h"
#include "agent/stores/agent_conversation_store.h"
#include "ui/text/orvex_text_editing_controller.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

#include "fixtures/robot_fleet/fake_robot_fleet.h"
#include "support/await_task.h"
#include "support/private_network_test.h"

#include <QDir>

// A robot saved to ada's account, reached from the root as she would: sign-in, My
// Devices' card of the robot, the robot's own login, then the workbench's "OrvexCode AI",
// where the agent connects over the hub's login and the conversation she had with it
// last time is back: the prompt, the folded work (reasoning, a read group, an edit) and
// the Markdown answer with its table and code block; the composer at the panel's foot
// opens for writing. The robot is a loopback robot on
// the application's own ports inside a private network namespace.
namespace {

using namespace root_journey;
using Json = AgentChatMessage::Json;

// These three values identify the robot both in the fake fleet and in the saved-robot login. Type
// and serial also form the key a conversation is stored under, so the two sides must stay the same
// or the panel opens without its history.
const QString kAgentRobotAddress = QStringLiteral("127.0.0.2");
const QString kAgentRobotType = QStringLiteral("JETSON_NANO");
const QString kAgentRobotSerial = QStringLiteral("JN-AGENT-1");

// Builds one message of a conversation. Leaving out the tool name makes a plain message; giving
// one makes a tool call that has already finished, with the content as its output.
AgentChatMessage conversationStep(const QString &id, AgentMessageRole role, int second, const QString &content,
                      const QString &tool = {}, const Json &arguments = Json::object())
{
    AgentChatMessage m;
    m.id = id;
    m.role = role;
    m.content = content;
    // The second argument is an offset from a fixed base, so times are the same on every run and
    // messages order by it. The LL suffix keeps the arithmetic in 64 bits: offset 65 gives
    // 1,765,000,065 seconds, or 1,765,000,065,000,000 microseconds, far beyond a 32-bit int.
    m.createdAt = AgentDateTime::fromMicrosecondsSinceEpoch((1'765'000'000LL + second) * 1'000'000);
    if (!tool.isEmpty()) {
        m.toolName = tool;
        m.toolStatus = AgentToolStatus::completed;
        // Derived from the message id, so calls stay distinct as long as ids do: message m3 gets
        // call-m3.
        m.toolCallId = QStringLiteral("call-") + id;
    }
    m.toolArguments = arguments;
    return m;
}

// A conversation the agent keeps for this robot and user, as the session stores it.
void storeConversation(const QString &user, const QString &title, const QList<AgentChatMessage> &messages)
{
    // Wraps the messages in a single conversation, c1, and saves it as the active one. The list
    // must not be empty, because the created and updated times are taken from its first and last
    // messages; it must also be in time order for those two to be right.
    AgentStoredConversation conversation;
    conversation.id = QStringLiteral("c1");
    conversation.title = title;
    conversation.messages = messages;
    conversation.createdAt = conversation.messages.first().createdAt;
    conversation.updatedAt = conversation.messages.last().createdAt;
    AgentConversationSnapshot snapshot;
    snapshot.conversations = {conversation};
    snapshot.activeConversationId = conversation.id;
    // The snapshot carries the active conversation's messages a second time beside the
    // conversation list, so both copies have to be filled from the same source.
    snapshot.messages = conversation.messages;
    // The store is given no path here, so callers create their FreshProfile first and start the
    // Journey only after this returns.
    FileAgentConversationStore store;
    // The key reads type:user@serial, for example JETSON_NANO:pi@JN-AGENT-1 for a user named pi.
    // The save is asynchronous; awaitTask holds the test until it is done, so the app cannot start
    // before the conversation is on disk.
    awaitTask(store.save(kAgentRobotType + u':' + user + u'@' + kAgentRobotSerial, snapshot));
}

// The conversation she had with the agent about the talker node.
void rememberConversation(const QString &user)
{
    // Each step feeds a check in the test. The reads m3 and m4 are adjacent but use different tool
    // names (Read, read_file) and path keys (file_path, path), so showing them as one group proves
    // both spellings are understood. The edit m5 has to stay out of that group, and m6 holds the
    // table and the code block. Changing an id here means changing the item names looked up below.
    storeConversation(user, QStringLiteral("检查 talker 节点"), {
        conversationStep(QStringLiteral("m1"), AgentMessageRole::user, 0, QStringLiteral("检查 talker 节点的 launch 文件")),
        conversationStep(QStringLiteral("m2"), AgentMessageRole::reasoning, 1, QStringLiteral("**Reading the launch files**")),
        conversationStep(QStringLiteral("m3"), AgentMessageRole::tool, 2, QStringLiteral("<launch/>"), QStringLiteral("Read"),
             Json{{"file_path", "/home/pi/ros2_ws/src/talker/launch/a.launch.py"}}),
        conversationStep(QStringLiteral("m4"), AgentMessageRole::tool, 3, QStringLiteral("<launch/>"), QStringLiteral("read_file"),
             Json{{"path", "/home/pi/ros2_ws/src/talker/launch/b.launch.py"}}),
        conversationStep(QStringLiteral("m5"), AgentMessageRole::tool, 5, QStringLiteral("ok"), QStringLiteral("edit_file"),
             Json{{"path", "/home/pi/ros2_ws/src/talker/setup.py"}}),
        conversationStep(QStringLiteral("m6"), AgentMessageRole::assistant, 65,
             QStringLiteral("已更新：\n\n| 文件 | 改动 |\n|:--|:--|\n| `setup.py` | 入口 |\n\n```python\nentry_points={'console_scripts': ['talker = talker.main:main']}\n```\n")),
    });
}

TEST(RobotAgentJourney, TheAgentPanelShowsTheRobotsConversationAsTheTimeline)
{
    // The network namespace comes first because everything after it binds or connects inside it. A
    // new namespace starts with its loopback interface down, hence the explicit bring-up before
    // the fleet takes its ports on 127.0.0.2.
    ENTER_PRIVATE_NETWORK();
    ASSERT_TRUE(bringUpLoopback());
    FakeRobotFleet fleet;
    ASSERT_TRUE(fleet.start({{kAgentRobotAddress, kAgentRobotType, kAgentRobotSerial, false}}, {22, 9027, 8080}))
        << fleet.error().toStdString();
    const SshdFixture &robot = fleet.sshd(0);

    FreshProfile profile;
    ASSERT_TRUE(profile.isValid());
    // Has to run between the profile and the Journey: the store writes into the fresh profile, and
    // the app must find the conversation already there.
    rememberConversation(robot.user());
    // Declared after the fleet and the profile so that it is destroyed before them, while the
    // robot and the profile folder still exist.
    Journey app;
    ASSERT_TRUE(app.root);
    ASSERT_TRUE(app.openSavedRobot(robot, kAgentRobotAddress, kAgentRobotType, kAgentRobotSerial, int(fleet.discoveryPort())))
        << "My Devices finds the robot and the hub logs in with the robot's own password";

    ASSERT_TRUE(app.tap(QStringLiteral("product-panel-OrvexCode AI"), 30000)) << "the robot's workbench opens";
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("agent-panel")) != nullptr; }, 30000))
        << "the agent panel replaces the placeholder";
    QQuickItem *run = nullptr;
    // The folded run is named after its first step, the reasoning message m2, not after the prompt
    // m1 that precedes it.
    ASSERT_TRUE(spinUntil([&] { return (run = app.shown(QStringLiteral("agent-work-process-m2"))) != nullptr; }, 30000))
        << "the stored conversation is shown as the timeline";
    EXPECT_FALSE(run->property("open").toBool()) << "a finished run starts folded";
    ASSERT_NE(sign_in_rig::shownNamed(run, QStringLiteral("agent-work-process-toggle")), nullptr);
    // Tapped once the timeline has settled: while the panel still lays out the rows that
    // arrived, a click can land where the toggle no longer is.
    ASSERT_TRUE(app.tap(QStringLiteral("agent-work-process-toggle")));
    // The run is looked up afresh on each poll instead of through the earlier pointer, so the
    // check still holds if the timeline replaces the item while unfolding it.
    ASSERT_TRUE(spinUntil([&] {
        QQuickItem *shown = app.shown(QStringLiteral("agent-work-process-m2"));
        return shown && shown->property("open").toBool();
    })) << "the tap unfolds the run";
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("agent-read-group")) != nullptr; }))
        << "the two reads are one group";
    // The read group and this card belong to the run's work, so they are looked for only after the
    // run has been unfolded.
    EXPECT_NE(app.shown(QStringLiteral("agent-tool-card-m5")), nullptr) << "the edit has its tool card";
    EXPECT_NE(app.shown(QStringLiteral("agent-code-block")), nullptr);
    EXPECT_NE(app.shown(QStringLiteral("agent-markdown-table")), nullptr);
    QQuickItem *title = app.shown(QStringLiteral("agent-thread-title"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->property("text").toString().startsWith(QStringLiteral("检查 talker 节点")))
        << "the conversation's title: " << title->property("text").toString().toStdString();
    app.shoot(QStringLiteral("journey-robot-agent-panel-light"));

    // The header's conversation list: the card beside the conversation, with this one as
    // its current row; its working-folder button opens the picker on the robot's home.
    ASSERT_TRUE(app.tap(QStringLiteral("agent-conversation-history")));
    QQuickItem *row = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (row = app.shown(QStringLiteral("agent-conversation-c1"))) != nullptr; }))
        << "the stored conversation is the card's row";
    EXPECT_TRUE(row->property("semanticLabel").toString().startsWith(QStringLiteral("检查 talker 节点")));
    // The row can be found while the card is still sliding, so full opacity is awaited before the
    // screenshot and before the next tap.
    EXPECT_TRUE(spinUntil([&] {
        QQuickItem *slot = app.shown(QStringLiteral("rail-conversation"));
        return slot && slot->opacity() == 1;
    })) << "the card has slid in";
    app.shoot(QStringLiteral("agent-rail-conversation-light"));
    ASSERT_TRUE(app.tap(QStringLiteral("agent-workspace-button")));
    QQuickItem *picker = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (picker = app.shown(QStringLiteral("agent-workspace-picker"))) != nullptr; }))
        << "the working-folder picker opens";
    QQuickItem *shownPath = nullptr;
    // The picker appears before the folder listing has come back from the robot, so its path text
    // is polled separately and with the longer limit.
    ASSERT_TRUE(spinUntil([&] {
        shownPath = app.shown(QStringLiteral("agent-workspace-shown-path"));
        return shownPath && shownPath->property("text").toString() == robot.home();
    }, 30000)) << "it lists the robot user's home";
    EXPECT_FALSE(app.shown(QStringLiteral("agent-workspace-parent"))->property("interactive").toBool())
        << "no way up from home";
    app.shoot(QStringLiteral("agent-rail-picker-light"));
    ASSERT_TRUE(app.tap(QStringLiteral("agent-workspace-cancel")));
    // The picker must be gone before the composer is clicked, or it could still be covering the
    // panel.
    EXPECT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("agent-workspace-picker")) == nullptr; }));

    // The composer at the panel's foot: a tap opens it for writing, with its toolbar.
    QQuickItem *surface = app.shown(QStringLiteral("agent-composer-surface"));
    ASSERT_NE(surface, nullptr) << "the composer sits at the foot of the panel";
    EXPECT_EQ(surface->height(), 48) << "it starts as the one-line pill";
    app.click(surface);
    // The height is animated or laid out later than the click, so the final value of 116 is polled
    // for instead of read at once.
    EXPECT_TRUE(spinUntil([&] { return surface->height() == 116; })) << "a tap expands it: " << surface->height();
    QQuickItem *model = app.shown(QStringLiteral("agent-model-menu"));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->property("label").toString(), QStringLiteral("VX-7.1 Flint"));
    QQuickItem *send = app.shown(QStringLiteral("agent-composer-send"));
    ASSERT_NE(send, nullptr);
    // The same button sends when there is text, as the model journey does after filling the
    // composer; with nothing typed it offers voice input.
    EXPECT_EQ(send->property("semanticLabel").toString(), QStringLiteral("语音输入")) << "empty and idle: dictation";

    QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::Dark));
    // The theme change blends over time, and a screenshot taken during it would show colours of
    // neither theme.
    EXPECT_TRUE(spinUntil([] { return !OrvexTheme::instance()->transitioning(); }));
    app.shoot(QStringLiteral("journey-robot-agent-panel-dark"));
    // The conversation card opened earlier is still beside the panel, so the same state serves
    // both screenshots.
    app.shoot(QStringLiteral("agent-rail-conversation-dark"));
    ASSERT_TRUE(app.tap(QStringLiteral("agent-workspace-button")));
    ASSERT_TRUE(spinUntil([&] {
        QQuickItem *shown = app.shown(QStringLiteral("agent-workspace-shown-path"));
        return shown && shown->property("text").toString() == robot.home();
    }, 30000));
    app.shoot(QStringLiteral("agent-rail-picker-dark"));
    ASSERT_TRUE(app.tap(QStringLiteral("agent-workspace-cancel")));
    // The theme controller is a process-wide instance, so the mode is put back for whichever test
    // runs next in this process.
    QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::System));
}

// Builds one streamed tool-call delta in the chat-completions format. The index tells apart
// several calls of one reply, as with 0 for run_command and 1 for the question. The arguments
// travel as a string of JSON, not as a nested object, hence the dump.
Json gatewayCall(int index, const char *id, const char *name, const Json &arguments)
{
    return Json{{"tool_calls", Json::array({Json{{"index", index}, {"id", id}, {"type", "function"},
                                                 {"function", {{"name", name}, {"arguments", arguments.dump()}}}}})}};
}

// Takes the current view in both themes under a common prefix: "question" becomes
// agent-panel-question.
void shootBothThemes(Journey &app, const QString &view)
{
    app.shootInBothThemes(QStringLiteral("agent-panel-") + view);
}

// ada asks the robot's agent about it from the root: the model (the account's gateway)
// thinks, runs a command on the robot and asks which service to check; she answers in
// the question card, reads the reply and finds a word in it. Then the Code panel's
// "continue in agent" brings her back to the panel working in the code root.
TEST(RobotAgentModelJourney, TheAgentTalksToTheModelAndCodeContinuesInItsRoot)
{
    ENTER_PRIVATE_NETWORK();
    ASSERT_TRUE(bringUpLoopback());
    FakeRobotFleet fleet;
    ASSERT_TRUE(fleet.start({{kAgentRobotAddress, kAgentRobotType, kAgentRobotSerial, false}}, {22, 9027, 8080}))
        << fleet.error().toStdString();
    const SshdFixture &robot = fleet.sshd(0);
    FreshProfile profile;
    ASSERT_TRUE(profile.isValid());
    Journey app;
    ASSERT_TRUE(app.root);
    ASSERT_TRUE(app.openSavedRobot(robot, kAgentRobotAddress, kAgentRobotType, kAgentRobotSerial, int(fleet.discoveryPort())));
    // Starts from a known theme, so the result does not depend on the desktop's own setting.
    QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::Light));

    ASSERT_TRUE(app.tap(QStringLiteral("product-panel-OrvexCode AI"), 30000));
    std::string failure;
    AgentPanelController *controller = connectedAgentPanel(app, failure);
    ASSERT_NE(controller, nullptr) << "the robot's agent connects: " << failure;
    QQuickItem *panel = app.shown(QStringLiteral("agent-panel"));
    shootBothThemes(app, QStringLiteral("empty"));

    const QString route = QStringLiteral("/api/ai/v1/chat/completions");
    const Json questions = Json::array({Json{{"question", "检查哪个服务？"}, {"options", Json::array({"talker", "listener"})}}});
    // The first reply carries reasoning, a command and a question in one stream, and ends with the
    // finish reason tool_calls, which tells the agent to run the calls and report back instead of
    // ending its turn. It is scripted before the send, because the request follows the tap
    // directly.
    app.service.script("POST", route, 200,
                       gatewayStream({Json{{"reasoning_content", "**Checking the robot** first"}},
                                      gatewayCall(0, "c1", "run_command", Json{{"command", "echo 机器人在线"}}),
                                      gatewayCall(1, "q1", "AskUserQuestion", Json{{"questions", questions}})},
                                     "tool_calls"),
                       "text/event-stream");
    // She writes in the composer at the panel's foot and sends.
    ASSERT_NE(controller->composer(), nullptr);
    // The text is set through the controller, which the composer's field shares, so no focus or
    // input method is involved.
    controller->composer()->textController()->setText(QStringLiteral("机器人状态如何？"));
    ASSERT_TRUE(app.tap(QStringLiteral("agent-composer-send")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("agent-question-card")) != nullptr; }, 30000))
        << "the model's question reaches the card";
    shootBothThemes(app, QStringLiteral("question"));

    // The question is still waiting for her, so the model has not been asked again yet; the
    // closing reply can be put in place now, and must be before she submits. Its finish reason,
    // stop, ends the turn.
    app.service.script("POST", route, 200, gatewayStream({Json{{"content", "机器人一切正常，talker 正在运行。"}}}, "stop"),
                       "text/event-stream");
    // The option's item name contains the id the card gave the question, so it is read from the
    // card state instead of being assumed from the call id q1.
    const QString questionId = controller->questionCard()->questions().first().toMap().value(QStringLiteral("id")).toString();
    ASSERT_TRUE(app.tap(QStringLiteral("agent-question-option-") + questionId + QStringLiteral("-talker")));
    ASSERT_TRUE(app.tap(QStringLiteral("agent-question-submit")));
    // Both conditions are needed: the card closing shows only that the answer was taken, while the
    // end of the run shows that the second reply has arrived as well.
    ASSERT_TRUE(spinUntil([&] { return !controller->running() && app.shown(QStringLiteral("agent-question-card")) == nullptr; },
                          30000));
    const QList<FakeAccountService::Recorded> asked = app.service.requestsTo(route);
    // At least two requests are expected: one for her prompt and one carrying the results of the
    // tool calls.
    ASSERT_GE(asked.size(), 2);
    EXPECT_NE(asked.last().body.indexOf("talker"), -1) << "the answer goes back to the model";
    // One group is her prompt. The other holds everything the agent did in response, the question
    // and both replies of the model included, so the final answer is the last message of the last
    // group.
    ASSERT_EQ(controller->groupCount(), 2);
    const AgentChatMessage reply = controller->groups().last().last();
    EXPECT_EQ(reply.content, QStringLiteral("机器人一切正常，talker 正在运行。"));
    EXPECT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("agent-segment-") + reply.id) != nullptr; }))
        << "the reply is in the timeline";
    shootBothThemes(app, QStringLiteral("conversation"));

    app.window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app.window)) << "shortcuts go to the active window";
    QTest::keyClick(&app.window, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("agent-find-bar")) != nullptr; })) << "Ctrl+F opens find";
    // Keys go to whichever item has focus, so typing before the field has it would lose the first
    // letters or put them elsewhere.
    ASSERT_TRUE(spinUntil([&] { QQuickItem *field = app.shown(QStringLiteral("agent-find-field-input"));
                                return field && field->hasActiveFocus(); }))
        << "the query field takes the focus";
    for (const char c : std::string("talker"))
        QTest::keyClick(&app.window, c);
    ASSERT_EQ(controller->searchQuery()->text(), QStringLiteral("talker"));
    // Matches are counted by group, not by occurrence: the word is in the question's options and
    // in the reply, both in the agent's group, and her own prompt does not contain it.
    EXPECT_EQ(app.shown(QStringLiteral("agent-find-count"))->property("text").toString(), QStringLiteral("1/1"))
        << "the reply and the question the model asked are one group";
    shootBothThemes(app, QStringLiteral("find"));
    QTest::keyClick(&app.window, Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("agent-find-bar")) == nullptr; })) << "Escape closes it";

    // Code's continue-in-agent: the agent now works in the code workspace's root.
    ASSERT_TRUE(app.tap(QStringLiteral("product-panel-Code")));
    QQuickItem *rootPath = nullptr;
    // The path item can be shown before the workspace is open, so a non-empty text is required
    // before the value is used.
    ASSERT_TRUE(spinUntil([&] { return (rootPath = app.shown(QStringLiteral("code-root-path"))) != nullptr
                                       && !rootPath->property("text").toString().isEmpty(); }, 30000));
    // Both sides of the later comparison are normalised, so a trailing slash does not make equal
    // folders differ: /home/pi/ becomes /home/pi.
    const QString codeRoot = QDir::cleanPath(rootPath->property("text").toString());
    ASSERT_TRUE(app.tap(QStringLiteral("code-open-agent")));
    // The panel is looked up again, and the controller taken from it, because leaving for Code and
    // coming back may have built a new one.
    ASSERT_TRUE(spinUntil([&] { return (panel = app.shown(QStringLiteral("agent-panel"))) != nullptr; }, 30000))
        << "continue-in-agent opens the agent panel";
    QObject *session = panel->property("controller").value<AgentPanelController *>()->chatSession();
    ASSERT_NE(session, nullptr);
    // The panel can appear before its session has switched folders, so the working directory is
    // polled.
    EXPECT_TRUE(spinUntil([&] { return QDir::cleanPath(session->property("workingDirectory").toString()) == codeRoot; },
                          30000))
        << session->property("workingDirectory").toString().toStdString() << " vs " << codeRoot.toStdString();
    QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::System));
}

// ada comes back to the plan the agent wrote for the robot, after it had compacted the
// conversation's context: she asks to refine it, changes her mind and has it carried out.
TEST(RobotAgentJourney, APlanIsRefinedOrCarriedOutFromItsCard)
{
    // Same order of setup as the other journeys; the conversation is stored once the robot's user
    // name is known, since that is part of its key.
    ENTER_PRIVATE_NETWORK();
    ASSERT_TRUE(bringUpLoopback());
    FakeRobotFleet fleet;
    ASSERT_TRUE(fleet.start({{kAgentRobotAddress, kAgentRobotType, kAgentRobotSerial, false}}, {22, 9027, 8080}))
        << fleet.error().toStdString();
    const SshdFixture &robot = fleet.sshd(0);
    FreshProfile profile;
    ASSERT_TRUE(profile.isValid());
    AgentChatMessage plan = conversationStep(QStringLiteral("p3"), AgentMessageRole::assistant, 70,
        QStringLiteral("1. 停止 `talker` 节点\n2. 把发布频率改为 **20 Hz**\n3. 重新构建并启动，确认话题输出"));
    // This flag is what marks the stored answer as a plan; conversationStep leaves it alone, so it
    // is set here before the message is copied into the list.
    plan.planMode = true;
    // The system message p2 becomes the compaction note, and its place in the list puts the note
    // between the request and the plan.
    storeConversation(robot.user(), QStringLiteral("提高 talker 的发布频率"),
                      {conversationStep(QStringLiteral("p1"), AgentMessageRole::user, 0, QStringLiteral("整理提高 talker 发布频率的计划")),
                       conversationStep(QStringLiteral("p2"), AgentMessageRole::system, 1, QStringLiteral("已压缩上下文")), plan});
    Journey app;
    ASSERT_TRUE(app.root);
    ASSERT_TRUE(app.openSavedRobot(robot, kAgentRobotAddress, kAgentRobotType, kAgentRobotSerial, int(fleet.discoveryPort())));
    QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::Light));

    ASSERT_TRUE(app.tap(QStringLiteral("product-panel-OrvexCode AI"), 30000));
    QQuickItem *panel = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (panel = app.shown(QStringLiteral("agent-panel"))) != nullptr; }, 30000));
    auto *controller = panel->property("controller").value<AgentPanelController *>();
    ASSERT_NE(controller, nullptr);
    // Carrying out the plan needs a live agent, so the connection is awaited first; the stage is
    // exposed as an int, hence the cast of the enum.
    ASSERT_TRUE(spinUntil([&] { return controller->connectionStage() == int(AgentConnectionStage::connected); }, 30000))
        << controller->connectionFailureText().toStdString();
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("agent-plan-run")) != nullptr; }, 30000))
        << "the stored plan offers its choices";
    QQuickItem *note = app.shown(QStringLiteral("agent-compaction-p2"));
    ASSERT_NE(note, nullptr) << "the compaction note stands before the plan";
    EXPECT_FALSE(note->property("running").toBool());
    EXPECT_EQ(app.shown(QStringLiteral("agent-plan-title"))->property("text").toString(), QStringLiteral("执行计划"));
    shootBothThemes(app, QStringLiteral("plan-result"));

    AgentComposerController *composer = controller->composer();
    ASSERT_NE(composer, nullptr);
    // Some text is put in first so that the check for an empty composer after the tap can fail if
    // nothing is cleared.
    composer->textController()->setText(QStringLiteral("先别动"));
    ASSERT_TRUE(app.tap(QStringLiteral("agent-plan-continue-guidance")));
    EXPECT_TRUE(composer->planMode()) << "her guidance goes in plan mode";
    EXPECT_EQ(composer->textController()->text(), QString()) << "the composer is cleared for it";

    const QString route = QStringLiteral("/api/ai/v1/chat/completions");
    // Scripted only now, since refining the plan merely readies the composer for her guidance,
    // while running it sends a request.
    app.service.script("POST", route, 200, gatewayStream({Json{{"content", "已停止 talker，发布频率改为 20 Hz 并重新启动。"}}}, "stop"),
                       "text/event-stream");
    ASSERT_TRUE(app.tap(QStringLiteral("agent-plan-run")));
    // Not running is also true before the tap takes effect, and the group count can be reached
    // while the reply is still streaming, so the two are tested together. The stored messages make
    // two groups; the new prompt and its reply add two more.
    ASSERT_TRUE(spinUntil([&] { return controller->groupCount() == 4 && !controller->running(); }, 30000))
        << "the plan is carried out in a new turn";
    // Running the plan must also undo the plan mode that the guidance tap switched on, or the
    // agent would plan again instead of acting.
    EXPECT_FALSE(composer->planMode());
    const QList<FakeAccountService::Recorded> asked = app.service.requestsTo(route);
    ASSERT_FALSE(asked.isEmpty());
    // The newest message closes the request's list, after the conversation so far, and is the
    // prompt the card sends on her behalf.
    const auto prompt = asked.last().json()["messages"].back();
    EXPECT_EQ(prompt.value("content", std::string()), "请根据刚才的计划开始实施。") << prompt.dump();
    const AgentChatMessage reply = controller->groups().last().last();
    EXPECT_EQ(reply.content, QStringLiteral("已停止 talker，发布频率改为 20 Hz 并重新启动。"));
    // The answer to the run is an ordinary message, so it does not get a plan card with choices of
    // its own.
    EXPECT_FALSE(reply.planMode);
    EXPECT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("agent-segment-") + reply.id) != nullptr; }));
    QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::System));
}

} // namespace
