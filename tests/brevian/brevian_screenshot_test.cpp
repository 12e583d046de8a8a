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
// gone). The robot is the private sshd on 127.0.0.2:22 in a private network.
TEST(BrevianOverviewScreenshots, LoadingInfoAndErrorInLightAndDark)
{
    ENTER_PRIVATE_NETWORK();
    ASSERT_TRUE(bringUpLoopback());
    const QString address = QString::fromLatin1(saved_robot_journey::kRobotAddress);
    SshdFixture sshd(saved_robot_journey::robotSshd());
    ASSERT_TRUE(sshd.start()) << sshd.error().toStdString();
    ASSERT_TRUE(brevian_robot::dress(sshd, false)) << sshd.error().toStdString();
    SshKnownHosts::shared()->forget(sshd.host(), sshd.port());
    HubRobotLogin login(sshd);
    ASSERT_TRUE(login.device);
    setProductFamilyExperiences({&BrevianExperience::instance()});

    for (const auto mode : {OrvexThemeController::Mode::Light, OrvexThemeController::Mode::Dark}) {
        const QString theme = OrvexThemeController::modeName(mode);
        SCOPED_TRACE(theme.toStdString());
        QCoro::waitFor(OrvexThemeController::instance()->set(mode));
        ASSERT_TRUE(spinUntil([] { return !OrvexTheme::instance()->transitioning(); }));
        auto arm = std::make_unique<FakeBrevianGateway>();
        ASSERT_TRUE(arm->start(address, 8080));
        sshd.removeStubUnit(QStringLiteral("wifi.service"));

        RobotWorkbenchWindow robot(sshd, login.device);
        const auto shoot = [&](const QString &name) {
            QTest::qWait(400);
            const QImage image = robot.window.grabWindow();
            EXPECT_GT(distinctColours(image), 8) << name.toStdString();
            image.save(screenshotPath(QStringLiteral("brevian-overview-") + name + u'-' + theme));
        };
        // Loading: the robot answers no login while its server is stopped.
        sshd.freeze();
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
        EXPECT_FALSE(findItem(robot.scene(), "brevian-service-wifi.service"));
        shoot(QStringLiteral("info"));

        ASSERT_TRUE(sshd.addStubUnit(QStringLiteral("wifi.service"), true));
        QQuickItem *refresh = findItem(robot.scene(), "brevian-overview-refresh");
        ASSERT_TRUE(refresh);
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
    }
    QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::System));
    setProductFamilyExperiences({});
}
