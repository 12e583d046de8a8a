// Pictures of the workspace's controls section on a phone-sized page: the arm waiting
// for its first answer and connected with its angles, the humanoid's actions and its
// vision functions with one running, and a product without controls, in both looks,
// light and dark. Written to build/screenshots/mobile-controls-*.png; each must show a
// drawn screen.
#include "mobile/mobile_controls_scene.h"

#include "support/coro_test_support.h"
#include "support/quick_scene_driver.h"
#include "support/screenshot_support.h"

#include "ui/platform/orvex_platform_settings.h"

#include <gtest/gtest.h>

namespace {

using namespace mobile_controls;

class MobileControlsScreenshots : public ::testing::Test {
protected:
    // The dark setting lives on a shared instance, and gtest runs this even after a failed ASSERT
    // leaves the test early, so a later test doesn't start dark.
    void TearDown() override { OrvexPlatformSettings::instance()->setSystemDark(false); }

    void shoot(QuickSceneDriver &scene, const QString &name)
    {
        scene.settle(500);
        const QImage picture = scene.window().grabWindow();
        // A blank or single-colour page falls short of 12 colours. As an EXPECT, a failure still
        // lets this picture be saved and the later ones be taken.
        EXPECT_GE(distinctColours(picture, 5), 12) << name.toStdString();
        EXPECT_TRUE(picture.save(screenshotPath(QStringLiteral("mobile-controls-") + name))) << name.toStdString();
    }
};

TEST_F(MobileControlsScreenshots, ArmHumanoidAndUnavailableInBothLooksLightAndDark)
{
    FakeBrevianGateway waitingGateway;
    ASSERT_TRUE(waitingGateway.start());
    // Holding back the state answer keeps this arm in its waiting look, which is why it needs a
    // gateway of its own.
    ASSERT_TRUE(waitingGateway.hang(QStringLiteral("/state")));
    FakeBrevianGateway gateway;
    ASSERT_TRUE(gateway.start());
    ASSERT_TRUE(gateway.answer(QStringLiteral("/state"), 200, armStateBody({0.6545, -0.42, 0.9, 0.31, -1.2})));
    FakeDovrelRpc server;
    ASSERT_TRUE(server.start());

    // Two looks by two brightnesses with five pictures each give 20 files, one ending in
    // ios-dark-arm-waiting.
    for (const bool ios : {true, false}) {
        for (const bool dark : {false, true}) {
            OrvexPlatformSettings::instance()->setSystemDark(dark);
            const QString look = QString::fromLatin1(ios ? "ios" : "android") + (dark ? "-dark" : "-light");
            QuickSceneDriver scene([](const std::function<bool()> &condition) { return spinUntil(condition); });

            auto waiting = controllerFor(waitingGateway);
            ASSERT_TRUE(loadControlsScene(scene, ios, waiting.get(), nullptr));
            shoot(scene, look + QStringLiteral("-arm-waiting"));
            scene.unload();
            waiting->dispose();

            auto arm = controllerFor(gateway);
            // Without this wait the picture could still show the arm before its first answer.
            ASSERT_TRUE(spinUntil([&] { return arm->connected(); }));
            arm->setJoint(BrevianJoint::joint1, 512);
            ASSERT_TRUE(loadControlsScene(scene, ios, arm.get(), nullptr));
            shoot(scene, look + QStringLiteral("-arm-connected"));
            scene.unload();
            arm->dispose();

            auto humanoid = controllerFor(server);
            ASSERT_TRUE(loadControlsScene(scene, ios, nullptr, humanoid.get()));
            shoot(scene, look + QStringLiteral("-humanoid-actions"));
            scene.tap(QStringLiteral("mobile-controls-segment-vision"));
            humanoid->toggleFunctionNamed(QStringLiteral("colorTrack"));
            // The name alone could match while the call is still under way, so the picture also
            // waits for busy to clear.
            ASSERT_TRUE(spinUntil([&] { return humanoid->runningFunctionName() == QStringLiteral("colorTrack") && !humanoid->busy(); }));
            shoot(scene, look + QStringLiteral("-humanoid-vision"));
            scene.unload();
            humanoid->dispose();

            ASSERT_TRUE(loadControlsScene(scene, ios, nullptr, nullptr));
            shoot(scene, look + QStringLiteral("-unavailable"));
            scene.unload();
        }
    }
}

} // namespace
