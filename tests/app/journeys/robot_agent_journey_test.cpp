#include "support/root_journey.h"

#include "agent/stores/agent_conversation_store.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

#include "fixtures/robot_fleet/fake_robot_fleet.h"
#include "support/await_task.h"
#include "support/private_network_test.h"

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

const QString kAgentRobotAddress = QStringLiteral("127.0.0.2");
const QString kAgentRobotType = QStringLiteral("JETSON_NANO");
const QString kAgentRobotSerial = QStringLiteral("JN-AGENT-1");

AgentChatMessage conversationStep(const QString &id, AgentMessageRole role, int second, const QString &content,
                      const QString &tool = {}, const Json &arguments = Json::object())
{
    AgentChatMessage m;
    m.id = id;
    m.role = role;
    m.content = content;
    m.createdAt = AgentDateTime::fromMicrosecondsSinceEpoch((1'765'000'000LL + second) * 1'000'000);
    if (!tool.isEmpty()) {
        m.toolName = tool;
        m.toolStatus = AgentToolStatus::completed;
        m.toolCallId = QStringLiteral("call-") + id;
    }
    m.toolArguments = arguments;
    return m;
}

// The conversation the agent keeps for this robot and user, as the session stores it.
void rememberConversation(const QString &user)
{
    AgentStoredConversation conversation;
    conversation.id = QStringLiteral("c1");
    conversation.title = QStringLiteral("检查 talker 节点");
    conversation.messages = {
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
    };
    conversation.createdAt = conversation.messages.first().createdAt;
    conversation.updatedAt = conversation.messages.last().createdAt;
    AgentConversationSnapshot snapshot;
    snapshot.conversations = {conversation};
    snapshot.activeConversationId = conversation.id;
    snapshot.messages = conversation.messages;
    FileAgentConversationStore store;
    awaitTask(store.save(kAgentRobotType + u':' + user + u'@' + kAgentRobotSerial, snapshot));
}

TEST(RobotAgentJourney, TheAgentPanelShowsTheRobotsConversationAsTheTimeline)
{
    ENTER_PRIVATE_NETWORK();
    ASSERT_EQ(QProcess::execute(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"),
                                                       QStringLiteral("up")}),
              0);
    FakeRobotFleet fleet;
    ASSERT_TRUE(fleet.start({{kAgentRobotAddress, kAgentRobotType, kAgentRobotSerial, false}}, {22, 9027, 8080}))
        << fleet.error().toStdString();
    const SshdFixture &robot = fleet.sshd(0);

    FreshProfile profile;
    ASSERT_TRUE(profile.isValid());
    rememberConversation(robot.user());
    Journey app;
    ASSERT_TRUE(app.root);
    ASSERT_TRUE(app.openSavedRobot(robot, kAgentRobotAddress, kAgentRobotType, kAgentRobotSerial, int(fleet.discoveryPort())))
        << "My Devices finds the robot and the hub logs in with the robot's own password";

    ASSERT_TRUE(app.tap(QStringLiteral("product-panel-OrvexCode AI"), 30000)) << "the robot's workbench opens";
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("agent-panel")) != nullptr; }, 30000))
        << "the agent panel replaces the placeholder";
    QQuickItem *run = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (run = app.shown(QStringLiteral("agent-work-process-m2"))) != nullptr; }, 30000))
        << "the stored conversation is shown as the timeline";
    EXPECT_FALSE(run->property("open").toBool()) << "a finished run starts folded";
    QQuickItem *toggle = sign_in_rig::shownNamed(run, QStringLiteral("agent-work-process-toggle"));
    ASSERT_NE(toggle, nullptr);
    app.click(toggle);
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("agent-read-group")) != nullptr; }))
        << "the two reads are one group";
    EXPECT_NE(app.shown(QStringLiteral("agent-tool-card-m5")), nullptr) << "the edit has its tool card";
    EXPECT_NE(app.shown(QStringLiteral("agent-code-block")), nullptr);
    EXPECT_NE(app.shown(QStringLiteral("agent-markdown-table")), nullptr);
    QQuickItem *title = app.shown(QStringLiteral("agent-thread-title"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->property("text").toString().startsWith(QStringLiteral("检查 talker 节点")))
        << "the conversation's title: " << title->property("text").toString().toStdString();
    app.shoot(QStringLiteral("journey-robot-agent-panel-light"));

    // The composer at the panel's foot: a tap opens it for writing, with its toolbar.
    QQuickItem *surface = app.shown(QStringLiteral("agent-composer-surface"));
    ASSERT_NE(surface, nullptr) << "the composer sits at the foot of the panel";
    EXPECT_EQ(surface->height(), 48) << "it starts as the one-line pill";
    app.click(surface);
    EXPECT_TRUE(spinUntil([&] { return surface->height() == 116; })) << "a tap expands it: " << surface->height();
    QQuickItem *model = app.shown(QStringLiteral("agent-model-menu"));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->property("label").toString(), QStringLiteral("VX-7.1 Flint"));
    QQuickItem *send = app.shown(QStringLiteral("agent-composer-send"));
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->property("semanticLabel").toString(), QStringLiteral("语音输入")) << "empty and idle: dictation";

    QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::Dark));
    EXPECT_TRUE(spinUntil([] { return !OrvexTheme::instance()->transitioning(); }));
    app.shoot(QStringLiteral("journey-robot-agent-panel-dark"));
    QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::System));
}

} // namespace
