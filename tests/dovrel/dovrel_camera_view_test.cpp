/*
 * Drives the camera view in a real QML scene against local HTTP peers and checks what the user
 * sees next to what the network does. SetUp loads the scene and borrows the view, its status
 * object and its stream from it; show then sets the address that starts a test's first request.
 * From there the tests compare three sources: the status and its label, the stream's reader and
 * its count of decoded frames, and the peer's own notes of connections opened and closed. Because
 * those notes come from the other end, a reconnect or a missing disconnect shows up even when the
 * view's state looks right.
 */
#include "fixtures/mjpeg/mjpeg_peers.h"
#include "support/coro_test_support.h"
#include "support/quick_scene_driver.h"
#include "support/tcp_connection_count.h"

#include "dovrel/dovrel_camera_status.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The humanoid's camera view in a window against real camera servers on loopback:
// ffmpeg's MJPEG at the robot's path, and python's http.server for a missing camera, a
// picture that never completes, three pictures in one chunk, a stream that ends and one
// that is held open. Tests wait on the view's state, never on the clock.
namespace {

using State = DovrelCameraStatus::State;

// The view sits inside a holder item, so a test can hide the parent, as a panel would be hidden,
// without touching the view's own visible property. The aliases on the root let C++ reach both
// items by property name.
const char *const kCameraScene = R"(
import QtQuick
import OrvexDeck

Item {
    property alias holder: holder
    property alias camera: camera
    Item {
        id: holder
        anchors.fill: parent
        DovrelCameraView {
            id: camera
            objectName: "camera"
            width: 480
            height: 360
        }
    }
}
)";

const QString kRobotPath = QStringLiteral("/?action=stream");

class DovrelCameraViewTest : public ::testing::Test {
protected:
    // The three pointers belong to the loaded scene and are not freed here. A failed assertion in
    // SetUp keeps gtest from running the test body, so the tests can use them unchecked.
    void SetUp() override
    {
        ASSERT_TRUE(scene.loadScene(kCameraScene, QStringLiteral("DovrelCameraScene.qml"), {}, QSize(600, 420)));
        camera = scene.root()->property("camera").value<QQuickItem *>();
        ASSERT_TRUE(camera);
        status = camera->property("cameraStatus").value<DovrelCameraStatus *>();
        stream = camera->property("stream").value<MjpegStreamView *>();
        ASSERT_TRUE(status && stream);
    }

    // Sets the QML property by name, so the change takes the same way as one made from QML.
    void show(const QString &url) { camera->setProperty("url", url); }
    State state() const { return status->state(); }
    // Spins the event loop while waiting, since the network and the scene need it to make
    // progress. The result is false when the limit passes first.
    bool waitFor(State wanted, int limitMs = 15000)
    {
        return spinUntil([&] { return state() == wanted; }, limitMs);
    }
    // value(0) yields an empty string when no such label is found, so a comparison fails instead
    // of reading past the end of the list.
    QString label() const { return scene.texts(QStringLiteral("dovrel-camera-label")).value(0); }
    bool retryShown() const { return scene.shown(QStringLiteral("dovrel-camera-retry")) != nullptr; }

    QuickSceneDriver scene{[](const std::function<bool()> &condition) { return spinUntil(condition, 15000); }};
    QQuickItem *camera = nullptr;
    DovrelCameraStatus *status = nullptr;
    MjpegStreamView *stream = nullptr;
    QTemporaryDir dir;
};

} // namespace

TEST_F(DovrelCameraViewTest, ShowsTheRobotsStreamLiveAndDisconnectsWhileHidden)
{
    MjpegHttpPeer robot;
    ASSERT_TRUE(robot.start({QStringLiteral("ffmpeg"), QStringLiteral("320x240"), QStringLiteral("30")}));
    show(robot.url(kRobotPath));
    ASSERT_TRUE(scene.waitShown(QStringLiteral("dovrel-camera-spinner")));
    EXPECT_EQ(label(), QStringLiteral("正在连接画面…"));
    EXPECT_FALSE(retryShown());

    ASSERT_TRUE(waitFor(State::Live)) << robot.log().toStdString();
    // Ten frames show a moving stream; Live alone could be reached with a single picture.
    ASSERT_TRUE(spinUntil([&] { return stream->decodedFrames() >= 10; }));
    EXPECT_EQ(stream->reader().frame().size(), QSize(320, 240));
    EXPECT_TRUE(scene.waitGone(QStringLiteral("dovrel-camera-placeholder")));

    // A hidden panel lets go of the camera and keeps its picture.
    scene.root()->property("holder").value<QQuickItem *>()->setVisible(false);
    // Counts the TCP connections on the peer's port, which proves that the socket itself is gone
    // and not just that the reader calls itself idle.
    ASSERT_TRUE(pollUntil([&] { return establishedConnectionsTo(robot.port()) == 0; }));
    EXPECT_EQ(stream->reader().state(), MjpegStreamReader::State::Idle);
    EXPECT_TRUE(status->hasPicture());
    // With the stream let go on purpose no picture can arrive, so the limit on waiting for one
    // must not run on while hidden.
    EXPECT_FALSE(status->limitRunning());
    // The count carries on over the reconnect, so it serves as a base: with 12 frames here, the
    // wait below ends at 17, which old pictures cannot reach.
    const int shown = stream->decodedFrames();
    // Still one request at this point; the second one below can therefore only come from showing
    // the panel again.
    EXPECT_EQ(robot.times(QStringLiteral("opened")).size(), 1);

    // Shown again, it reconnects and the pictures move on.
    scene.root()->property("holder").value<QQuickItem *>()->setVisible(true);
    ASSERT_TRUE(spinUntil([&] { return stream->decodedFrames() >= shown + 5; }));
    EXPECT_EQ(robot.times(QStringLiteral("opened")).size(), 2);
    EXPECT_EQ(state(), State::Live);
}

TEST_F(DovrelCameraViewTest, AMissingCameraIsNotConnectedAtOnceWithRetry)
{
    MjpegHttpPeer robot;
    ASSERT_TRUE(robot.start({QStringLiteral("notfound")}));
    show(robot.url(kRobotPath));
    ASSERT_TRUE(waitFor(State::Disconnected));
    EXPECT_FALSE(status->hasPicture());
    EXPECT_EQ(label(), QStringLiteral("画面未连接"));
    EXPECT_TRUE(retryShown());
    EXPECT_EQ(scene.shown(QStringLiteral("dovrel-camera-spinner")), nullptr);

    // "重试" asks again, and fails again.
    scene.tap(QStringLiteral("dovrel-camera-retry"));
    // The state is already Disconnected before the tap, so waiting for the state alone could pass
    // on the first failure. The peer's second "opened" proves that a new request was made.
    ASSERT_TRUE(spinUntil([&] { return robot.times(QStringLiteral("opened")).size() == 2; }));
    ASSERT_TRUE(waitFor(State::Disconnected));
}

TEST_F(DovrelCameraViewTest, WithoutACompletePictureItSaysSoAfterTheLimitAndKeepsReading)
{
    MjpegHttpPeer robot;
    ASSERT_TRUE(robot.start({QStringLiteral("nopicture")}));
    show(robot.url(kRobotPath));
    // Waits until data has arrived, so that Connecting below describes a stream that is answering
    // and not one that has yet to be reached.
    ASSERT_TRUE(spinUntil([&] { return stream->reader().receivedBytes() > 0; }));
    EXPECT_EQ(state(), State::Connecting) << "bytes alone are no picture";
    EXPECT_TRUE(status->limitRunning());
    EXPECT_TRUE(scene.shown(QStringLiteral("dovrel-camera-spinner")));

    // The limit adds up to 15000 ms, the same as waitFor's default.
    ASSERT_TRUE(waitFor(State::NoPicture, 8000 + 7000));
    EXPECT_EQ(label(), QStringLiteral("暂无摄像头画面"));
    EXPECT_TRUE(retryShown());
    EXPECT_EQ(scene.shown(QStringLiteral("dovrel-camera-spinner")), nullptr);
    const qint64 read = stream->reader().receivedBytes();
    // Another 1 MiB beyond the reading taken above shows that giving up on a picture did not close
    // the stream; the state has to stay NoPicture while those bytes come in.
    ASSERT_TRUE(spinUntil([&] { return stream->reader().receivedBytes() > read + 1024 * 1024; }))
        << "the stream is still read";
    EXPECT_EQ(state(), State::NoPicture);
}

TEST_F(DovrelCameraViewTest, OfThreePicturesInOneChunkTheThirdIsShown)
{
    MjpegHttpPeer robot;
    // The pictures differ in size, so the frame's size alone tells which one is shown: 32x32 is
    // the third.
    ASSERT_TRUE(robot.start({QStringLiteral("burst"), writeTestJpeg(dir, "a.jpg", {16, 16}, Qt::red),
                             writeTestJpeg(dir, "b.jpg", {24, 24}, Qt::green), writeTestJpeg(dir, "c.jpg", {32, 32}, Qt::blue)}));
    show(robot.url(kRobotPath));
    ASSERT_TRUE(waitFor(State::Live));
    // A count of exactly one means that the first two pictures were skipped before decoding, not
    // decoded and replaced.
    ASSERT_TRUE(spinUntil([&] { return stream->decodedFrames() == 1; }));
    EXPECT_EQ(stream->reader().frame().size(), QSize(32, 32));
    // JPEG is lossy, so the blue pixel is checked against a threshold and not for the full 255.
    EXPECT_GT(qBlue(stream->reader().frame().pixel(16, 16)), 200);
}

TEST_F(DovrelCameraViewTest, AStreamThatEndsKeepsItsPictureUnderNotConnectedAndRetryKeepsIt)
{
    MjpegHttpPeer robot;
    ASSERT_TRUE(robot.start({QStringLiteral("ending"), writeTestJpeg(dir, "a.jpg", {40, 30}, Qt::white)}));
    show(robot.url(kRobotPath));
    // Both conditions are needed: Disconnected alone would also fit a stream that never delivered
    // its picture.
    ASSERT_TRUE(spinUntil([&] { return status->hasPicture() && state() == State::Disconnected; }));
    EXPECT_EQ(label(), QStringLiteral("画面未连接")) << "an ended stream never passes for live";
    EXPECT_TRUE(retryShown());

    // The picture stays through the retry until the new one comes.
    scene.tap(QStringLiteral("dovrel-camera-retry"));
    EXPECT_TRUE(status->hasPicture());
    // The check inside the condition runs on every pass of the wait, so a picture that vanishes
    // and returns during the retry is noticed too. Two decoded frames are one from each
    // connection.
    ASSERT_TRUE(spinUntil([&] {
        EXPECT_TRUE(status->hasPicture());
        return stream->decodedFrames() == 2 && state() == State::Disconnected;
    }));
    EXPECT_EQ(robot.times(QStringLiteral("opened")).size(), 2);
}

TEST_F(DovrelCameraViewTest, ANewAddressClosesTheOldStreamBeforeAskingTheNewOne)
{
    MjpegHttpPeer first;
    MjpegHttpPeer second;
    // The two peers send different sizes, 40x30 and 64x48, so the frame's size tells whose picture
    // is on show.
    ASSERT_TRUE(first.start({QStringLiteral("holding"), writeTestJpeg(dir, "a.jpg", {40, 30}, Qt::red)}));
    ASSERT_TRUE(second.start({QStringLiteral("holding"), writeTestJpeg(dir, "b.jpg", {64, 48}, Qt::blue)}));
    show(first.url(kRobotPath));
    ASSERT_TRUE(waitFor(State::Live));

    // The same address again changes nothing.
    show(first.url(kRobotPath));
    // That nothing happens gives no event to wait for, so a short fixed wait leaves time for an
    // unwanted reconnect to reach the peer.
    QTest::qWait(300);
    EXPECT_EQ(first.times(QStringLiteral("opened")).size(), 1);
    EXPECT_TRUE(first.times(QStringLiteral("closed")).isEmpty());

    show(second.url(kRobotPath));
    ASSERT_TRUE(spinUntil([&] { return stream->reader().frame().size() == QSize(64, 48); }));
    // Both lists must hold an entry before first() is called on them below, which is why these are
    // assertions that end the test.
    ASSERT_TRUE(spinUntil([&] { return !first.times(QStringLiteral("closed")).isEmpty(); }));
    ASSERT_EQ(second.times(QStringLiteral("opened")).size(), 1);
    // Each peer notes its event on its own thread, so the two readings may swap by
    // a scheduling slice even when the close went out first; a stream left open until the
    // new one runs would be closed long after.
    EXPECT_LE(first.times(QStringLiteral("closed")).first(), second.times(QStringLiteral("opened")).first() + 20.0)
        << "the old stream is closed before the new request";
    EXPECT_EQ(state(), State::Live);
}
