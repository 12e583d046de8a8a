#include "support/root_journey.h"

#include "agent/panel/agent_composer_controller.h"
#include "connected_agent_panel.h"
#include "fixtures/model_server/fake_model_server.h"
#include "fixtures/robot_fleet/fake_robot_fleet.h"
#include "support/wired_network_journey.h"
#include "support/private_network_test.h"
#include "support/test_files.h"
#include "ui/text/orvex_text_editing_controller.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

// A person without an account sets up a robot on a wired LAN and asks its agent, as the
// issue's tester did: offline from the root, the hub's footer says "离线模式", "未登录";
// the setup wizard finds the robot (a private sshd on this machine, in a private
// network whose only other interface is the wire) and, its family login refused, logs
// in with the robot's own password; the workbench's footer says the same. In "OrvexCode
// AI" a task with an attachment sent to the default model (the account's) is refused:
// the task and its attachment stay in the composer, and the refusal offers "登录" and
// "Agent 设置". Through the latter she sets a model of her own (a model service on
// loopback); the task goes out with its attachment shown in her bubble, the reply comes
// with the time the turn took, the newest line above the composer. The footer's avatar
// leads back to the sign-in screen.
namespace {

using namespace root_journey;
using Json = nlohmann::ordered_json;

const QString kOfflineRobotAddress = QStringLiteral("127.0.0.1");
const QString kOfflineRobotType = QStringLiteral("JETSON_NANO");
const QString kOfflineRobotSerial = QStringLiteral("JN-OFFLINE-1");

// The wire of the private network ("lan0"), the only network the wizard can offer.
using OfflineAgentJourney = WiredNetworkJourney;

Json replyChunk(const Json &delta, const Json &finish = nullptr)
{
    Json choice{{"index", 0}, {"delta", delta}};
    if (!finish.is_null())
        choice["finish_reason"] = finish;
    return Json{{"choices", Json::array({choice})}};
}

// The account line of the sidebar under `within`.
QString lineText(QQuickItem *within, const char *name)
{
    QQuickItem *line = sign_in_rig::shownNamed(within, QString::fromLatin1(name));
    return line ? line->property("text").toString() : QString();
}

} // namespace

TEST_F(OfflineAgentJourney, ARefusedTaskStaysAndAModelOfOnesOwnAnswersIt)
{
    ENTER_PRIVATE_NETWORK();
    ASSERT_TRUE(bringUpLoopback());
    FakeRobotFleet fleet;
    ASSERT_TRUE(fleet.start({{kOfflineRobotAddress, kOfflineRobotType, kOfflineRobotSerial, false}}, {22, 9027, 8080}))
        << fleet.error().toStdString();
    const SshdFixture &robot = fleet.sshd(0);
    FreshProfile profile;
    ASSERT_TRUE(profile.isValid());
    FakeModelServer model;

    Journey app;
    ASSERT_TRUE(app.root);
    ASSERT_TRUE(app.startOffline());
    QQuickItem *hubSidebar = app.shown(QStringLiteral("orvexdeck-main-sidebar"));
    ASSERT_NE(hubSidebar, nullptr);
    EXPECT_EQ(lineText(hubSidebar, "workbench-account-name"), QStringLiteral("离线模式"));
    EXPECT_EQ(lineText(hubSidebar, "workbench-account-detail"), QStringLiteral("未登录"));
    EXPECT_NE(sign_in_rig::shownNamed(hubSidebar, QStringLiteral("workbench-account-avatar")), nullptr)
        << "the avatar that leads to the sign-in screen";

    // The wizard: the wire is the network, the scan finds the robot, its own login.
    ASSERT_TRUE(app.tap(QStringLiteral("my-devices-add-card")));
    ASSERT_TRUE(app.tap(QStringLiteral("product-series-jetson")));
    ASSERT_TRUE(app.tap(QStringLiteral("jetson-setup-next")));
    ASSERT_TRUE(app.tap(QStringLiteral("wifi-network-") + wire(), 30000));
    QQuickItem *next = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (next = app.shown(QStringLiteral("jetson-setup-next"))) && next->isEnabled(); }, 15000));
    ASSERT_TRUE(app.tap(QStringLiteral("jetson-setup-next")));
    const QString card = QStringLiteral("jetson-device-") + kOfflineRobotSerial + u'-' + kOfflineRobotAddress;
    ASSERT_TRUE(app.tap(card, 60000)) << "the scan finds the robot";
    ASSERT_TRUE(app.tap(QStringLiteral("jetson-device-manual-connect"), 60000)) << "its family login is refused";
    QQuickItem *user = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (user = app.shown(QStringLiteral("jetson-manual-ssh-username-input"))) != nullptr; }));
    user->setProperty("text", robot.user());
    app.type(QStringLiteral("jetson-manual-ssh-password-input"), robot.password());
    ASSERT_TRUE(app.tap(QStringLiteral("jetson-manual-ssh-connect")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("jetson-device-connected-mark")) != nullptr; }, 60000))
        << "the robot's own login is accepted";
    ASSERT_TRUE(app.tap(QStringLiteral("jetson-setup-next"))) << "完成 hands the robot to the hub";
    QQuickItem *workbench = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (workbench = app.shown(QStringLiteral("device-workbench-screen"))) != nullptr; }, 60000))
        << "the robot's workbench opens";
    EXPECT_EQ(lineText(workbench, "workbench-account-name"), QStringLiteral("离线模式"));
    EXPECT_EQ(lineText(workbench, "workbench-account-detail"), QStringLiteral("未登录"));

    // The agent: a task with an attachment, refused on the account's model.
    ASSERT_TRUE(app.tap(QStringLiteral("product-panel-OrvexCode AI"), 30000));
    std::string failure;
    AgentPanelController *controller = connectedAgentPanel(app, failure);
    ASSERT_NE(controller, nullptr) << failure;
    QQuickItem *panel = app.shown(QStringLiteral("agent-panel"));
    AgentComposerController *composer = controller->composer();
    ASSERT_NE(composer, nullptr);
    const QString notes = QDir(qEnvironmentVariable("HOME")).filePath(QStringLiteral("disk-notes.txt"));
    writeTestFile(notes, "/dev/root 87% used");
    // The file dropped onto the panel, as from a file manager.
    QCoro::waitFor(composer->dropFiles({QUrl::fromLocalFile(notes)}));
    app.click(app.shown(QStringLiteral("agent-composer-surface")));
    const QString task = QStringLiteral("根分区快满了，帮我看看哪些目录最大");
    composer->textController()->setText(task);
    ASSERT_TRUE(app.tap(QStringLiteral("agent-composer-send")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("agent-composer-refusal")) != nullptr; }))
        << "the send is refused";
    EXPECT_TRUE(lineText(panel, "agent-composer-refusal-text").startsWith(QStringLiteral("请先登录 OrvexDeck 账号")));
    EXPECT_NE(app.shown(QStringLiteral("agent-refusal-sign-in")), nullptr);
    EXPECT_NE(app.shown(QStringLiteral("agent-refusal-settings")), nullptr);
    EXPECT_EQ(composer->textController()->text(), task) << "the task stays";
    EXPECT_EQ(composer->attachments().size(), 1) << "and its attachment";
    EXPECT_FALSE(controller->hasMessages()) << "no empty bubble, no lingering line";
    app.shootInBothThemes(QStringLiteral("agent-offline-refusal"));

    // "Agent 设置": a model of her own.
    ASSERT_TRUE(app.tap(QStringLiteral("agent-refusal-settings")));
    ASSERT_TRUE(app.waitFor(QStringLiteral("agent-settings-dialog")));
    QQuickItem *endpoint = app.shown(QStringLiteral("agent-settings-endpoint"));
    QQuickItem *name = app.shown(QStringLiteral("agent-settings-model"));
    ASSERT_TRUE(endpoint && name);
    endpoint->setProperty("text", model.baseUrl().toString() + QStringLiteral("/v1"));
    name->setProperty("text", QStringLiteral("qwen2.5-coder"));
    ASSERT_TRUE(app.tap(QStringLiteral("agent-settings-save")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("agent-composer-refusal")) == nullptr; }))
        << "the refusal no longer holds";

    // The task goes out; the reply streams for a while, then ends.
    QList<FakeModelServer::Piece> reply;
    reply.append(FakeModelServer::event(replyChunk({{"content", "最大的目录是 `/var/log`（12 GB）和 `/home/pi/datasets`（9 GB）。"}})));
    reply.append(FakeModelServer::keepAlive(std::chrono::milliseconds(1500)));
    for (int line = 1; line <= 24; ++line)
        reply.append(FakeModelServer::event(replyChunk({{"content", "\n\n" + std::to_string(line) + ". 可以清理 `/var/log/journal` 中较早的日志。"}}),
                                   std::chrono::milliseconds(40)));
    reply.append(FakeModelServer::event(replyChunk(Json::object(), "stop")));
    reply.append(FakeModelServer::done());
    model.script(QStringLiteral("/v1/chat/completions"), {FakeModelServer::eventStream(reply)});
    ASSERT_TRUE(app.tap(QStringLiteral("agent-composer-send")));
    ASSERT_TRUE(spinUntil([&] { return controller->running(); }));
    QQuickItem *working = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (working = app.shown(QStringLiteral("agent-turn-time-1"))) != nullptr; }, 30000))
        << "the reply shows the time its turn takes";
    EXPECT_TRUE(working->property("text").toString().startsWith(QStringLiteral("工作中"))) << working->property("text").toString().toStdString();
    ASSERT_TRUE(spinUntil([&] { return !controller->running(); }, 60000));
    QQuickItem *took = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        took = app.shown(QStringLiteral("agent-turn-time-1"));
        return took && took->property("text").toString().startsWith(QStringLiteral("已用时"));
    })) << (took ? took->property("text").toString().toStdString() : std::string("no label"));
    const QList<FakeModelServer::Recorded> asked = model.requests();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_NE(asked.first().body.indexOf("/dev/root 87% used"), -1) << "the attachment went with the task";
    EXPECT_TRUE(composer->textController()->text().isEmpty());

    // Her bubble shows the attachment; the reply's end sits above the composer.
    QQuickItem *chips = app.shown(QStringLiteral("agent-user-attachments"));
    ASSERT_NE(chips, nullptr) << "the sent message shows its attachment";
    QQuickItem *floating = app.shown(QStringLiteral("agent-floating-column"));
    ASSERT_NE(floating, nullptr);
    EXPECT_TRUE(spinUntil([&] {
        QQuickItem *time = app.shown(QStringLiteral("agent-turn-time-1"));
        const qreal bottom = time ? time->mapToScene(QPointF(0, time->height())).y() : 1e9;
        return bottom <= floating->mapToScene(QPointF(0, 0)).y();
    })) << "the reply's last line and its time are above the composer";
    app.shootInBothThemes(QStringLiteral("agent-reply-turn-time"));
    // The sent message with its attachment, scrolled into view.
    QQuickItem *list = app.shown(QStringLiteral("agent-timeline-list"));
    ASSERT_NE(list, nullptr);
    list->setProperty("contentY", list->property("originY").toDouble() - 12);
    QCoreApplication::processEvents();
    app.shootInBothThemes(QStringLiteral("agent-sent-attachments"));

    // The footer's avatar leads to the sign-in screen.
    ASSERT_TRUE(app.tap(QStringLiteral("workbench-account-sign-in")));
    EXPECT_TRUE(app.waitFor(QStringLiteral("login-primary-button"))) << "the sign-in screen";
    QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::System));
}
