#include "fixtures/mjpeg/mjpeg_peers.h"
#include "fixtures/rosbridge/fake_rosbridge.h"
#include "support/private_network_test.h"
#include "support/saved_robot_journey.h"
#include "support/tcp_connection_count.h"

#include <QJsonDocument>
#include <QJsonObject>

// A person drives a ROS car from the application's real root view: ada's saved HALVEK_PRO
// (a private sshd on 127.0.0.2, with the scripted rosbridge on 9090 and ffmpeg as its web
// video server on 8080) opens from My Devices; the overview says 已连接, and W held on the
// drive panel (a real key through the X server) reaches the car as velocity commands.
namespace {

using namespace saved_robot_journey;

int forwardTwists(const FakeRosbridge &car)
{
    int count = 0;
    for (const QString &frame : car.frames()) {
        const QJsonObject request = QJsonDocument::fromJson(frame.toUtf8()).object();
        if (request.value("topic").toString() == "/controller/cmd_vel"
            && request["msg"].toObject()["linear"].toObject()["x"].toDouble() > 0.3)
            ++count;
    }
    return count;
}

bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

} // namespace

TEST(HalvekJourney, FromMyDevicesTheOverviewConnectsAndWDrivesTheCar)
{
    ENTER_PRIVATE_NETWORK();
    ASSERT_TRUE(bringUpLoopback());
    const QString address = QString::fromLatin1(kRobotAddress);
    for (const int port : {22, 8080, 9090})
        ASSERT_FALSE(listeningOn(port)) << port << " is taken in the private network";

    SshdFixture robot(robotSshd());
    ASSERT_TRUE(robot.start()) << robot.error().toStdString();
    FakeRosbridge car;
    ASSERT_TRUE(car.start(address, 9090));
    // The hub's simulator probe asks port 8080 too: every client gets its own ffmpeg.
    MjpegHttpPeer camera;
    ASSERT_TRUE(camera.start({QStringLiteral("ffmpeg"), QStringLiteral("640x480"), QStringLiteral("30")}, address, 8080));

    Journey app;
    ASSERT_TRUE(app.root);
    ASSERT_TRUE(app.signInWithSavedRobot(robot, QStringLiteral("HALVEK_PRO"), QStringLiteral("HV-0001")));
    const QString opened = app.openRobot(robot);
    if (!opened.isEmpty())
        app.shoot(QStringLiteral("journey-halvek-failed"));
    ASSERT_TRUE(opened.isEmpty()) << opened.toStdString() << "\n" << robot.log().toStdString();

    QQuickItem *pill = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        pill = app.shown(QStringLiteral("halvek-connection-pill"));
        return pill && pill->property("label").toString() == QStringLiteral("已连接");
    }, 20000)) << "the overview connects to the car's rosbridge";
    app.shoot(QStringLiteral("journey-halvek-overview"));

    ASSERT_TRUE(app.choosePanel(QStringLiteral("驾驶"), QStringLiteral("halvek-drive-panel")));
    QQuickItem *stream = nullptr;
    const bool pictures = spinUntil([&] {
        stream = app.shown(QStringLiteral("halvek-camera-stream"));
        return stream && stream->property("decodedFrames").toInt() > 3;
    }, 15000);
    if (!pictures)
        app.shoot(QStringLiteral("journey-halvek-failed"));
    ASSERT_TRUE(pictures) << "the camera shows ffmpeg's pictures: " << (stream != nullptr) << " "
                          << camera.log().toStdString();

    const int before = forwardTwists(car);
    app.window.requestActivate();
    QTest::qWaitForWindowActive(&app.window);
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("w")}));
    QTest::qWait(1000);
    ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("w")}));
    ASSERT_TRUE(spinUntil([&] { return forwardTwists(car) - before >= 6; }, 5000))
        << "W held for a second drives the car: " << car.frames().join('\n').toStdString();
    app.shoot(QStringLiteral("journey-halvek-drive"));
}
