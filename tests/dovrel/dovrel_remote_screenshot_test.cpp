/*
 * Takes pictures of the remote panel's three modes in the light and the dark theme, with a moving
 * camera picture in each. One rig serves both rounds, while the workbench window is built anew for
 * each theme. Within a round the order matters: the joystick is released before the keyboard page
 * is opened, and W before the gamepad page, so no input is carried into the next picture. Each
 * shot waits for the state it is to show, not for a fixed time.
 */
#include "dovrel_robot_rig.h"

#include "support/quick_item_search.h"
#include "support/screenshot_support.h"

#include "dovrel/dovrel_camera_status.h"
#include "dovrel/dovrel_keyboard_state.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

// The humanoid's 遥控 in a real window, light and dark, with the robot's camera live
// (ffmpeg on 8080), the scripted RPC server on 9030 and a private sshd dressed as the
// robot, all on 127.0.0.2 in a private network: the three modes, the joystick pushed
// forward and W held in the keyboard's legend.
namespace {

// Clicks the middle of the item in scene coordinates. The item must not be null, so callers click
// only what is already on show.
void clickRemoteItem(QQuickWindow &window, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

TEST(DovrelRemoteScreenshots, ThreeModesWithTheLiveCameraInLightAndDark)
{
    // Comes before the rig, so that the servers it starts listen inside the private network.
    ENTER_PRIVATE_NETWORK();
    DovrelRobotRig rig;
    const QString started = rig.start();
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();
    FakeDovrelRpc &rpc = rig.rpc;

    for (const auto mode : {OrvexThemeController::Mode::Light, OrvexThemeController::Mode::Dark}) {
        const QString theme = OrvexThemeController::modeName(mode);
        SCOPED_TRACE(theme.toStdString());
        QCoro::waitFor(OrvexThemeController::instance()->set(mode));
        // A shot taken during the transition would show colours between the two themes.
        ASSERT_TRUE(spinUntil([] { return !OrvexTheme::instance()->transitioning(); }));

        RobotWorkbenchWindow robot(rig.sshd, rig.login->device);
        // The theme's name ends the file name, so the dark round does not overwrite the light
        // one's pictures.
        const auto shoot = [&](const QString &name) {
            saveWindowShot(robot.window, QStringLiteral("dovrel-remote-") + name + u'-' + theme);
        };
        // Gives the first item of that name that is visible and practically opaque, or null. The
        // opacity test keeps a page that is still fading in from being photographed.
        const auto shown = [&](const QString &name) -> QQuickItem * {
            for (QQuickItem *item : itemsNamed(robot.scene(), name))
                if (item->isVisible() && item->opacity() > 0.99)
                    return item;
            return nullptr;
        };
        // The camera of the mode on show, live with pictures moving.
        const auto cameraLive = [&] {
            // The view is looked up again on each try, since the one on show changes with the
            // mode. More than three decoded frames means that pictures are really arriving, not
            // just that the state says live.
            return spinUntil([&] {
                QQuickItem *view = shown(QStringLiteral("dovrel-camera-view"));
                return view && view->property("cameraState").toInt() == int(DovrelCameraStatus::State::Live)
                       && view->property("stream").value<QQuickItem *>()->property("decodedFrames").toInt() > 3;
            }, 20000);
        };
        // An empty string means success; otherwise the text is the reason, printed by the ASSERT.
        const QString failure = robot.show(robotWorkbenchScene(QStringLiteral("DOVREL_H1"), QStringLiteral("DV-0001")));
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        ASSERT_TRUE(robot.openPanel(QStringLiteral("遥控")));
        ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("dovrel-remote-mouse")) != nullptr; }, 20000));
        ASSERT_TRUE(cameraLive()) << rig.camera.log().toStdString();

        // 鼠标控制 with the knob held forward.
        QQuickItem *joystick = shown(QStringLiteral("dovrel-joystick"));
        ASSERT_TRUE(joystick);
        const QPoint centre = joystick->mapToScene(QPointF(100, 100)).toPoint();
        QTest::mousePress(&robot.window, Qt::LeftButton, Qt::NoModifier, centre);
        // 20 px is still inside the dead zone of 25.2; the next move, to 50, gives the forward
        // direction.
        QTest::mouseMove(&robot.window, centre - QPoint(0, 20));
        QTest::mouseMove(&robot.window, centre - QPoint(0, 50));
        ASSERT_TRUE(spinUntil([&] { return !rpc.requests(QStringLiteral("RunAction")).isEmpty(); }));
        shoot(QStringLiteral("mouse"));
        QTest::mouseRelease(&robot.window, Qt::LeftButton, Qt::NoModifier, centre - QPoint(0, 50));
        ASSERT_TRUE(spinUntil([&] { return !rpc.requests(QStringLiteral("StopActionGroup")).isEmpty(); }));

        // 键盘控制 with W held.
        clickRemoteItem(robot.window, shown(QStringLiteral("dovrel-remote-mode-keyboard")));
        ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("dovrel-remote-keyboard")) != nullptr; }));
        ASSERT_TRUE(cameraLive());
        QQuickItem *keys = shown(QStringLiteral("dovrel-remote-keyboard"));
        // The window hands key events to the item with the active focus, so W sent earlier would
        // miss the page.
        ASSERT_TRUE(spinUntil([&] { return keys->hasActiveFocus(); }));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_W, Qt::NoModifier, QStringLiteral("w"));
        // sendEvent() delivers at once and does not take ownership, so the event can live on the
        // stack.
        QCoreApplication::sendEvent(&robot.window, &press);
        ASSERT_TRUE(spinUntil([&] {
            QQuickItem *badge = shown(QStringLiteral("dovrel-key-W"));
            return badge && badge->property("pressed").toBool();
        }));
        shoot(QStringLiteral("keyboard"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_W, Qt::NoModifier, QStringLiteral("w"));
        // W goes up while the keyboard page still has the focus to receive it.
        QCoreApplication::sendEvent(&robot.window, &release);

        // 手柄控制: the reference card.
        clickRemoteItem(robot.window, shown(QStringLiteral("dovrel-remote-mode-gamepad")));
        ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("dovrel-remote-gamepad")) != nullptr; }));
        ASSERT_TRUE(cameraLive());
        QQuickItem *illustration = shown(QStringLiteral("dovrel-remote-illustration"));
        ASSERT_TRUE(illustration);
        // An EXPECT, so the picture is still saved when the illustration failed to load and shows
        // what was there instead.
        EXPECT_TRUE(illustration->property("loaded").toBool());
        shoot(QStringLiteral("gamepad"));
    }
}

} // namespace
