// The device workspace from the application's real root in a real window: a saved robot
// (a real sshd on a loopback address) opened from the products tab, its terminal and its
// files, switching between them, and "断开连接".
#include "mobile/mobile_workspace_rig_window.h"

#include "mobile/files/mobile_file_transfer_controller.h"
#include "support/quick_scene_driver.h"
#include "support/sshd_rig_connector.h"
#include "workbench/terminal/terminal_test_support.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using sign_in_rig::PhoneMode;
using sign_in_rig::SignInApp;

} // namespace

TEST(MobileWorkspaceJourney, FromTheRootToTheTerminalAndTheFilesOfAConnectedRobotAndBack)
{
    RobotOnPhone robot;
    ASSERT_TRUE(robot.start()) << robot.robots.fleet().error().toStdString();

    for (const auto platform : {OrvexTargetPlatform::IOS, OrvexTargetPlatform::Android}) {
        const bool ios = platform == OrvexTargetPlatform::IOS;
        SCOPED_TRACE(ios ? "iOS look" : "Android look");
        SignInApp app(PhoneMode{platform});
        MobileDeviceWorkspace *workspace = openPhoneWorkspace(app, ios);
        ASSERT_NE(workspace, nullptr);
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-device-overview")), nullptr);
        EXPECT_TRUE(QuickSceneDriver::textsUnder(app.waitFor(QStringLiteral("mobile-device-overview"))).contains(QStringLiteral("连接成功")));
        EXPECT_EQ(sign_in_rig::shownNamed(app.root.get(), QStringLiteral("mobile-workspace-section-controls")), nullptr);

        // The terminal: a shell on the robot, typed into through the view.
        ASSERT_NE(showWorkspaceSection(app, QStringLiteral("terminal"), QStringLiteral("mobile-ssh-terminal-view")), nullptr);
        TerminalEmulator &terminal = *workspace->terminal()->terminal();
        QTest::qWait(500);
        app.type(QStringLiteral("mobile-ssh-terminal-view"), QStringLiteral("echo walk-$((40+2))"));
        QTest::keyClick(&app.window, Qt::Key_Return);
        ASSERT_TRUE(terminal_test::waitForText(terminal, QStringLiteral("walk-42\n"))) << terminal_test::allText(terminal).toStdString();
        EXPECT_TRUE(QuickSceneDriver::textsUnder(app.waitFor(QStringLiteral("mobile-ssh-terminal-toolbar"))).contains(QStringLiteral("终端已连接")));
        if (ios) {
            QQuickItem *body = app.waitFor(QStringLiteral("mobile-workspace-body"));
            QQuickItem *tabBar = app.waitFor(QStringLiteral("ios-liquid-glass-tab-bar"));
            ASSERT_TRUE(body && tabBar);
            EXPECT_LE(body->mapToScene(QPointF(0, body->height())).y(), tabBar->mapToScene(QPointF(0, 0)).y())
                << "the sections keep clear of the floating tab bar";
        }

        // The files: the login folder of the robot's user.
        ASSERT_NE(showWorkspaceSection(app, QStringLiteral("files"), QStringLiteral("mobile-file-transfer")), nullptr)
            << workspace->fileTransfer()->stage().toStdString() << " " << workspace->fileTransfer()->message().toStdString();
        ASSERT_TRUE(spinUntil([&] {
            QQuickItem *path = sign_in_rig::shownNamed(app.root.get(), QStringLiteral("mobile-file-path"));
            return path && path->property("text").toString() == workspace->fileTransfer()->currentPath() &&
                   workspace->fileTransfer()->currentPath() != u"/";
        }, 20000));
        app.click(app.waitFor(QStringLiteral("mobile-file-up")));
        ASSERT_TRUE(spinUntil([&] { return workspace->fileTransfer()->currentPath() == QStringLiteral("/home"); }, 20000));

        // Back to the terminal: the same shell and its output.
        ASSERT_NE(showWorkspaceSection(app, QStringLiteral("terminal"), QStringLiteral("mobile-ssh-terminal-view")), nullptr);
        EXPECT_TRUE(terminal_test::allText(terminal).contains(QStringLiteral("walk-42")));
        EXPECT_EQ(workspace->terminal()->stage(), SshTerminalStage::Connected);
        // And to the files: the folder it was in.
        ASSERT_NE(showWorkspaceSection(app, QStringLiteral("files"), QStringLiteral("mobile-file-transfer")), nullptr);
        EXPECT_EQ(workspace->fileTransfer()->currentPath(), QStringLiteral("/home"));

        // "断开连接" (tapped twice) or the header's back button leaves the page after one
        // disconnect, and the robot is a saved card again.
        QPointer<MobileDevicesController> devices = workspace->devices();
        ASSERT_NE(devices, nullptr);
        QSignalSpy closed(devices, &MobileDevicesController::workspaceClosed);
        QTest::qWait(300);
        if (ios) {
            QQuickItem *disconnect = app.waitFor(QStringLiteral("mobile-workspace-disconnect"));
            app.click(disconnect);
            app.click(disconnect);
        } else {
            app.click(app.waitFor(QStringLiteral("mobile-header-back")));
        }
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-saved-device-0")), nullptr);
        QTest::qWait(300);
        EXPECT_EQ(closed.size(), 1);
        EXPECT_TRUE(devices->connectedDevices().isEmpty());
        EXPECT_EQ(sign_in_rig::shownNamed(app.root.get(), QStringLiteral("mobile-connected-device-0")), nullptr);
    }
}
