#include "workbench/terminal/terminal_test_support.h"

#include "robot_workbench_window.h"

#include "support/quick_item_search.h"
#include "support/screenshot_support.h"

#include "device_setup/login/device_ssh_session.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"
#include "workbench/terminal/ssh_terminal_session.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include "support/sshd_rig_connector.h"

// The workbench of a robot (a private sshd standing in for it, logged in the way the
// hub does) in a real window under Xvfb: the overview, then the remote connection
// panel with its terminal running over the hub's login, light and dark.
TEST(ProductWorkbenchScreenshot, OverviewAndRemoteConnectionOverARobotInLightAndDark)
{
    SshdFixture sshd;
    ASSERT_TRUE(sshd.start()) << sshd.error().toStdString();
    HubRobotLogin hub(sshd);
    ASSERT_TRUE(hub.device);
    const auto &device = hub.device;

    for (const auto mode : {OrvexThemeController::Mode::Light, OrvexThemeController::Mode::Dark}) {
        const QString suffix = OrvexThemeController::modeName(mode);
        SCOPED_TRACE(suffix.toStdString());
        QCoro::waitFor(OrvexThemeController::instance()->set(mode));
        ASSERT_TRUE(spinUntil([] { return !OrvexTheme::instance()->transitioning(); }));

        RobotWorkbenchWindow robot(sshd, device);
        const QString failure = robot.show(robotWorkbenchScene(
            QStringLiteral("DOVREL_H1"), QStringLiteral("DV-2026-0042"),
            QStringLiteral("accountUsername: \"ada\", accountEmail: \"ada@example.invalid\", simulated: true")));
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        QQuickWindow &window = robot.window;
        QQuickItem *scene = robot.scene();
        ProductWorkbenchState *state = robot.state();
        ASSERT_TRUE(state);
        ASSERT_TRUE(spinUntil([&] { return findItem(scene, QStringLiteral("unadapted-overview-panel")); }));
        QTest::qWait(500); // the shell's fades settle
        const QImage overview = window.grabWindow();
        ASSERT_FALSE(overview.isNull());
        overview.save(screenshotPath(QStringLiteral("product-workbench-overview-") + suffix));
        EXPECT_GT(distinctColours(overview), 20) << "the shell and the overview are drawn";

        state->selectPanel(1);
        SshTerminalSession *terminal = state->sessions().terminal;
        ASSERT_TRUE(waitForSshdLogin([&] { return terminal->stage() == SshTerminalStage::Connected; }))
            << terminal->errorMessage().toStdString();
        EXPECT_FALSE(terminal->ownsConnection()) << "the terminal runs over the hub's login";
        terminal->terminal()->sendText(QStringLiteral("echo 工作台就绪\r"));
        ASSERT_TRUE(terminal_test::waitForText(*terminal->terminal(), QStringLiteral("工作台就绪"), 2));
        QTest::qWait(500);
        const QImage remote = window.grabWindow();
        remote.save(screenshotPath(QStringLiteral("product-workbench-remote-") + suffix));
        EXPECT_GT(distinctColours(remote), 20);
        robot.close();
    }
    QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::System));
    EXPECT_FALSE(device->isClosed()) << "leaving the workbench leaves the hub's login open";
}
