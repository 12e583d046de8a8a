/*
 * Stands up a private sshd as the car, then leads a workbench window through the overview, drive
 * and examples panels and saves a picture of each. The peers live for one pass of the outer loop,
 * so both themes of the connected pass share them and the other pass runs without them. Each theme
 * gets a new window over the same ssh login. The panels load asynchronously, so each picture
 * follows a wait on the controller, a stream or a panel.
 */
#include "halvek_car.h"

#include "support/await_task.h"

#include "fixtures/mjpeg/mjpeg_peers.h"
#include "fixtures/rosbridge/fake_rosbridge.h"
#include "products/robot_workbench_window.h"
#include "support/private_network_test.h"
#include "support/quick_item_search.h"
#include "support/saved_robot_journey.h"
#include "support/screenshot_support.h"

#include "halvek/halvek_controller.h"
#include "halvek/halvek_experience.h"
#include "halvek/halvek_examples.h"
#include "products/product_registry.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

// The ROS car's overview, drive and examples panels in a real window, light and dark,
// with the car's peers answering (connected) and without them (not connected). The car
// is the private sshd on 127.0.0.2 in a private network, its user the robot's user.
TEST(HalvekScreenshots, PanelsConnectedAndNotInLightAndDark)
{
    ENTER_PRIVATE_NETWORK();
    // The sshd and both peers listen on loopback addresses, so the interface has to be up before
    // they start.
    ASSERT_TRUE(bringUpLoopback());
    const QString address = QString::fromLatin1(saved_robot_journey::kRobotAddress);
    SshdFixture sshd(saved_robot_journey::robotSshd());
    ASSERT_TRUE(sshd.start()) << sshd.error().toStdString();
    // These are shell export lines. VERSION is quoted because its spaces and pipes would otherwise
    // be split or run as a pipeline.
    ASSERT_TRUE(halvek_car::plant(sshd, "export MACHINE_TYPE=HALVEK_MECANUM_PRO\nexport LIDAR_TYPE=LD19\n"
                                        "export DEPTH_CAMERA_TYPE=ascamera\nexport VERSION='v2.3 | 88 | 2024-09-30'\n"));
    halvek_car::Login login(sshd);
    ASSERT_TRUE(login.session);
    const HalvekExperience experience(sshd.user());
    // The registry gets the address of a local object, so the list is emptied again at the end of
    // the test.
    setProductFamilyExperiences({&experience});

    for (const bool connected : {true, false}) {
        // Declared outside the if so that the servers last for the whole pass. They stay null when
        // not connected, and nothing then answers on 9090 or 8080.
        std::unique_ptr<FakeRosbridge> car;
        std::unique_ptr<MjpegHttpPeer> camera;
        if (connected) {
            car = std::make_unique<FakeRosbridge>();
            ASSERT_TRUE(car->start(address, 9090));
            camera = std::make_unique<MjpegHttpPeer>();
            ASSERT_TRUE(camera->start({QStringLiteral("ffmpeg"), QStringLiteral("640x480"), QStringLiteral("30")},
                                      address, 8080));
        }
        for (const auto mode : {OrvexThemeController::Mode::Light, OrvexThemeController::Mode::Dark}) {
            const QString suffix = (connected ? QStringLiteral("connected-") : QStringLiteral("disconnected-"))
                                   + OrvexThemeController::modeName(mode);
            SCOPED_TRACE(suffix.toStdString());
            QCoro::waitFor(OrvexThemeController::instance()->set(mode));
            // A picture taken during the transition would mix the colours of both themes.
            ASSERT_TRUE(spinUntil([] { return !OrvexTheme::instance()->transitioning(); }));

            RobotWorkbenchWindow robot(sshd, login.session);
            const QString failure = robot.show(robotWorkbenchScene(QStringLiteral("HALVEK_PRO"), QStringLiteral("HV-0001")));
            ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
            auto *controller = qobject_cast<HalvekController *>(robot.state()->controller());
            ASSERT_TRUE(controller);
            ASSERT_TRUE(spinUntil([&] { return !controller->loading(); }, 20000));
            ASSERT_EQ(controller->connected(), connected);
            const auto shoot = [&](const QString &name) {
                QTest::qWait(500);
                const QImage image = robot.window.grabWindow();
                // More than 8 colours rules out a blank window. It is an EXPECT, so the picture is
                // still saved for inspection when the check fails.
                EXPECT_GT(distinctColours(image), 8);
                image.save(screenshotPath(name + QLatin1Char('-') + suffix));
            };
            shoot(QStringLiteral("halvek-overview"));

            robot.state()->selectPanel(4);
            QQuickItem *stream = nullptr;
            ASSERT_TRUE(spinUntil([&] { return (stream = findItem(robot.scene(), "halvek-camera-stream")); }));
            // Connected, the wait is for a third decoded frame, so a real picture is on screen.
            // Otherwise it is for the error state.
            ASSERT_TRUE(spinUntil([&] {
                const int status = stream->property("status").toInt();
                return connected ? stream->property("decodedFrames").toInt() > 2 : status == 3; // Ready / Error
            }, 15000));
            shoot(QStringLiteral("halvek-drive"));

            robot.state()->selectPanel(5);
            QQuickItem *panel = nullptr;
            ASSERT_TRUE(spinUntil([&] { return (panel = findItem(robot.scene(), "halvek-examples-panel")); }));
            auto *examples = panel->property("examplesState").value<HalvekExamplesState *>();
            ASSERT_TRUE(examples);
            if (connected) {
                awaitTask(examples->toggle(1));
                QQuickItem *result = nullptr;
                ASSERT_TRUE(spinUntil([&] {
                    // Looked up again on each poll, so a stream item that appears late or is
                    // replaced is still found.
                    result = findItem(robot.scene(), "halvek-example-stream");
                    return result && result->property("decodedFrames").toInt() > 2;
                }, 15000));
            }
            shoot(QStringLiteral("halvek-examples"));
            // Toggles the example back, so that the next theme's first toggle starts it rather
            // than stops it.
            if (connected)
                awaitTask(examples->toggle(1));
        }
    }
    // The theme is process-wide, and later tests would otherwise inherit Dark.
    QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::System));
    setProductFamilyExperiences({});
}
