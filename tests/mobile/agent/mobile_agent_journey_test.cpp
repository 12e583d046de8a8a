// The agent section from the application's real root in a real window: phone mode, the
// products tab, a saved robot (a real sshd on a loopback address) opened into its
// workspace, and "OrvexCode AI" chosen in the workspace's selector; the section's session
// connects over the workspace's one SSH connection.
#include "agent/timeline/agent_connection_stage.h"
#include "mobile/agent/mobile_agent_panel_controller.h"
#include "mobile/mobile_workspace_rig_window.h"
#include "support/quick_scene_driver.h"

#include <gtest/gtest.h>

namespace {

using sign_in_rig::PhoneMode;
using sign_in_rig::SignInApp;

} // namespace

TEST(MobileAgentJourney, FromTheRootToTheAgentSectionOfAConnectedRobot)
{
    RobotOnPhone robot;
    ASSERT_TRUE(robot.start()) << robot.robots.fleet().error().toStdString();

    for (const auto platform : {OrvexTargetPlatform::IOS, OrvexTargetPlatform::Android}) {
        const bool ios = platform == OrvexTargetPlatform::IOS;
        SCOPED_TRACE(ios ? "iOS look" : "Android look");
        SignInApp app(PhoneMode{platform});
        MobileDeviceWorkspace *workspace = openPhoneWorkspace(app, ios);
        ASSERT_NE(workspace, nullptr);

        QQuickItem *panel = showWorkspaceSection(app, QStringLiteral("agent"), QStringLiteral("mobile-agent-panel"));
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(QuickSceneDriver::textsUnder(app.waitFor(QStringLiteral("mobile-workspace-section-agent"))).contains(QStringLiteral("OrvexCode AI")));
        auto *controller = panel->property("controller").value<MobileAgentPanelController *>();
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->session(), workspace->agent()) << "the section shows the workspace's own session";
        ASSERT_TRUE(spinUntil([&] { return controller->connectionStage() == int(AgentConnectionStage::connected); }, 30000))
            << controller->statusLine().toStdString();
        QQuickItem *status = app.waitFor(QStringLiteral("mobile-agent-status"));
        ASSERT_NE(status, nullptr);
        EXPECT_TRUE(spinUntil([&] {
            const QString line = status->property("text").toString();
            return line == QStringLiteral("Agent 已就绪") || line == QStringLiteral("需要配置模型");
        })) << status->property("text").toString().toStdString();
        EXPECT_NE(app.waitFor(QStringLiteral("mobile-agent-input")), nullptr);

        QTest::qWait(300);
        app.click(app.waitFor(QStringLiteral("mobile-workspace-disconnect")));
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-saved-device-0")), nullptr);
    }
}
