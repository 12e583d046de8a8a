#include "dovrel_remote_calls.h"
#include "dovrel_robot_computer.h"

#include "fixtures/dovrel_rpc/fake_dovrel_rpc.h"
#include "fixtures/mjpeg/mjpeg_peers.h"
#include "support/saved_robot_journey.h"
#include "support/tcp_connection_count.h"

#include "dovrel/dovrel_camera_status.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

// A person drives a humanoid from the application's real root view: ada's saved DOVREL_H1
// (a private sshd on 127.0.0.2:22, the scripted RPC server on 9030 and ffmpeg's MJPEG on
// 8080 of the same address) opens on 概览; 遥控 shows the robot's camera live, and in
// 键盘控制 W held and let go on the real keyboard walks the robot and stops it.
namespace {

using namespace saved_robot_journey;
using dovrel_remote_calls::runXdotool;

TEST(DovrelJourney, FromMyDevicesTheRemoteShowsTheCameraAndWWalks)
{
    ENTER_PRIVATE_NETWORK();
    ASSERT_TRUE(dovrel_robot::addInterfaces(QStringLiteral("10.0.5.7/24"), QStringLiteral("192.168.149.1/24")));
    const QString address = QString::fromLatin1(kRobotAddress);
    for (const int port : {22, 8080, 9030})
        ASSERT_FALSE(listeningOn(port)) << port << " is taken in the private network";

    SshdFixture robot(robotSshd());
    ASSERT_TRUE(robot.start()) << robot.error().toStdString();
    ASSERT_TRUE(dovrel_robot::dress(robot)) << robot.error().toStdString();
    FakeDovrelRpc rpc;
    ASSERT_TRUE(rpc.start(address, 9030));
    // Every client of the camera gets its own ffmpeg stream, as the robot's camera serves many.
    MjpegHttpPeer camera;
    ASSERT_TRUE(camera.start({QStringLiteral("ffmpeg"), QStringLiteral("640x480"), QStringLiteral("30")}, address, 8080));

    Journey app;
    ASSERT_TRUE(app.root);
    ASSERT_TRUE(app.signInWithSavedRobot(robot, QStringLiteral("DOVREL_H1"), QStringLiteral("DV-0001")));
    const QString opened = app.openRobot(robot);
    if (!opened.isEmpty())
        app.shoot(QStringLiteral("journey-dovrel-remote-failed"));
    ASSERT_TRUE(opened.isEmpty()) << opened.toStdString() << "\n" << robot.log().toStdString();
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("jetson-workbench-sidebar")) != nullptr; }));

    ASSERT_TRUE(app.choosePanel(QStringLiteral("遥控"), QStringLiteral("dovrel-remote-panel")));
    QQuickItem *view = nullptr;
    const bool live = spinUntil([&] {
        view = app.shown(QStringLiteral("dovrel-camera-view"));
        return view && view->property("cameraState").toInt() == int(DovrelCameraStatus::State::Live)
               && view->property("stream").value<QQuickItem *>()->property("decodedFrames").toInt() >= 10;
    }, 30000);
    if (!live)
        app.shoot(QStringLiteral("journey-dovrel-remote-failed"));
    ASSERT_TRUE(live) << "遥控 shows the robot's camera: " << camera.log().toStdString();
    app.shoot(QStringLiteral("journey-dovrel-remote-camera"));

    ASSERT_TRUE(app.tap(QStringLiteral("dovrel-remote-mode-keyboard")));
    ASSERT_TRUE(spinUntil([&] {
        QQuickItem *keys = app.shown(QStringLiteral("dovrel-remote-keyboard"));
        return keys && keys->hasActiveFocus();
    }));
    app.window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app.window));
    ASSERT_TRUE(runXdotool({QStringLiteral("keydown"), QStringLiteral("w")}));
    const bool walking = spinUntil([&] { return !rpc.requests(QStringLiteral("RunAction")).isEmpty(); }, 10000);
    QQuickItem *badge = app.shown(QStringLiteral("dovrel-key-W"));
    const bool filled = badge && badge->property("pressed").toBool();
    QTest::qWait(600); // long enough for X to repeat the key
    app.shoot(QStringLiteral("journey-dovrel-remote-keyboard"));
    ASSERT_TRUE(runXdotool({QStringLiteral("keyup"), QStringLiteral("w")}));
    ASSERT_TRUE(walking) << rpc.methods().join(u' ').toStdString();
    EXPECT_TRUE(filled) << "the W badge is filled while W is held";
    ASSERT_TRUE(spinUntil([&] { return !rpc.requests(QStringLiteral("StopActionGroup")).isEmpty(); }, 10000));
    QTest::qWait(500);
    const QStringList calls = dovrel_remote_calls::remoteCalls(rpc);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("RunAction [\"go_forward\",0]"), QStringLiteral("StopActionGroup")}))
        << calls.join(u'|').toStdString();
}

} // namespace
