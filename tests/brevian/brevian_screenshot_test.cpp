/*
 * Walks one robot window per theme through its states and saves a picture of each. The states are
 * forced from the robot's side: freezing the sshd holds the page in loading, adding a unit brings
 * the wifi row, and destroying the gateway produces the arm errors. Machine facts come over SSH
 * and arm state from port 8080, so either can fail without the other. The order within a pass
 * matters, because each picture builds on the state left by the one before, and the next pass has
 * to undo it.
 */
#include "brevian_robot_computer.h"

#include "fixtures/brevian_gateway/fake_brevian_gateway.h"
#include "products/robot_workbench_window.h"
#include "support/private_network_test.h"
#include "support/quick_item_search.h"
#include "support/saved_robot_journey.h"
#include "support/screenshot_support.h"

#include "brevian/brevian_experience.h"
#include "products/product_registry.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

// The arm's overview in a real window, light and dark: loading (the robot's sshd frozen),
// the machine facts without and with the wifi row, and the arm's error line (the gateway
// gone), and the servo controller with the gateway gone. The robot is the private sshd on
// 127.0.0.2:22 in a private network.
TEST(BrevianOverviewScreenshots, LoadingInfoAndErrorInLightAndDark)
{
    ENTER_PRIVATE_NETWORK();
    ASSERT_TRUE(bringUpLoopback());
    const QString address = QString::fromLatin1(saved_robot_journey::kRobotAddress);
    SshdFixture sshd(saved_robot_journey::robotSshd());
    ASSERT_TRUE(sshd.start()) << sshd.error().toStdString();
    ASSERT_TRUE(brevian_robot::dress(sshd, false)) << sshd.error().toStdString();
    // The host key record is shared across the process, so a key kept from an earlier server at
    // this address and port would not match this one's.
    SshKnownHosts::shared()->forget(sshd.host(), sshd.port());
    HubRobotLogin login(sshd);
    ASSERT_TRUE(login.device);
    setProductFamilyExperiences({&BrevianExperience::instance()});

    for (const auto mode : {OrvexThemeController::Mode::Light, OrvexThemeController::Mode::Dark}) {
        const QString theme = OrvexThemeController::modeName(mode);
        SCOPED_TRACE(theme.toStdString());
        QCoro::waitFor(OrvexThemeController::instance()->set(mode));
        // A picture taken during the transition would catch colours between the two themes.
        ASSERT_TRUE(spinUntil([] { return !OrvexTheme::instance()->transitioning(); }));
        // Held by pointer so that the gateway can be destroyed in the middle of a pass; the next
        // pass starts a new one on the same port.
        auto arm = std::make_unique<FakeBrevianGateway>();
        ASSERT_TRUE(arm->start(address, 8080));
        // The light pass leaves the wifi unit installed, and the dark pass must begin without it
        // for the picture that has no wifi row.
        sshd.removeStubUnit(QStringLiteral("wifi.service"));

        RobotWorkbenchWindow robot(sshd, login.device);
        const auto shoot = [&](const QString &name) {
            saveWindowShot(robot.window, QStringLiteral("brevian-overview-") + name + u'-' + theme);
        };
        // Loading: the robot answers no login while its server is stopped.
        sshd.freeze();
        // The server is frozen before the window opens, otherwise the facts could arrive before
        // the loading text is seen.
        const QString failure = robot.show(robotWorkbenchScene(QStringLiteral("BREVIAN_ADVANCED"), QStringLiteral("BR-0001")));
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        QQuickItem *status = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (status = findItem(robot.scene(), "brevian-machine-status")); }));
        EXPECT_EQ(status->property("text").toString(), QStringLiteral("读取机器信息…"));
        shoot(QStringLiteral("loading"));
        sshd.thaw();

        QQuickItem *grid = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            grid = findItem(robot.scene(), "brevian-machine-grid");
            return grid && grid->isVisible();
        }, 30000));
        ASSERT_TRUE(spinUntil([&] { return findItem(robot.scene(), "brevian-service-start_app_node.service"); }));
        // The wifi row's absence means something only once the app service's row exists, which is
        // why that row is awaited first.
        EXPECT_FALSE(findItem(robot.scene(), "brevian-service-wifi.service"));
        shoot(QStringLiteral("info"));

        ASSERT_TRUE(sshd.addStubUnit(QStringLiteral("wifi.service"), true));
        QQuickItem *refresh = findItem(robot.scene(), "brevian-overview-refresh");
        ASSERT_TRUE(refresh);
        // The page is asked to read the machine again, as the new unit is only known from a fresh
        // read. The item's activate method is called by name, without a mouse click.
        QMetaObject::invokeMethod(refresh, "activate");
        ASSERT_TRUE(spinUntil([&] { return findItem(robot.scene(), "brevian-service-wifi.service"); }, 20000));
        shoot(QStringLiteral("info-wifi"));

        arm.reset(); // the gateway goes away: the controller's next poll fails
        QQuickItem *error = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            error = findItem(robot.scene(), "brevian-arm-error");
            return error && error->isVisible();
        }, 20000));
        EXPECT_EQ(error->property("text").toString(), QStringLiteral("无法连接到机械臂，请检查网络与设备服务后重试。"));
        shoot(QStringLiteral("error"));

        // 上位机 with the gateway gone: a dragged slider moves its value, and the arm's
        // failure stands in the panel's heading row.
        ASSERT_TRUE(robot.openPanel(QStringLiteral("上位机")));
        QQuickItem *slider = nullptr;
        // A positive width is part of the wait because the drag's start and end are computed from
        // it.
        ASSERT_TRUE(spinUntil([&] {
            slider = findItem(robot.scene(), "brevian-servo-1-slider");
            return slider && slider->isVisible() && slider->width() > 0;
        }, 20000));
        QTest::qWait(300);
        // Drags from 50% to 80% of the slider in five moves at one height. With a width of 200,
        // the pointer is pressed at 100 and moves through 112, 124, 136, 148 and 160.
        const QPointF from = slider->mapToScene(QPointF(slider->width() * 0.5, slider->height() / 2));
        const QPointF to = slider->mapToScene(QPointF(slider->width() * 0.8, slider->height() / 2));
        QTest::mousePress(&robot.window, Qt::LeftButton, Qt::NoModifier, from.toPoint());
        for (int step = 1; step <= 5; ++step)
            QTest::mouseMove(&robot.window, (from + (to - from) * step / 5).toPoint());
        QTest::mouseRelease(&robot.window, Qt::LeftButton, Qt::NoModifier, to.toPoint());
        QQuickItem *editorError = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            editorError = findItem(robot.scene(), "brevian-editor-arm-error");
            return editorError && editorError->isVisible();
        }, 20000));
        EXPECT_EQ(editorError->property("text").toString(), QStringLiteral("无法连接到机械臂，请检查网络与设备服务后重试。"));
        saveWindowShot(robot.window, QStringLiteral("brevian-editor-error-") + theme);
    }
    // The theme mode and the registered experiences belong to the whole process, so both are put
    // back for tests that run later.
    QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::System));
    setProductFamilyExperiences({});
}
