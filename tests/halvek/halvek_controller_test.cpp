/*
 * Watches the controller through its two sources, which work independently: the identity, read
 * once over SSH from files planted on the test's sshd, and the connection state, which comes from
 * the bridge. Tests therefore wait on loading() for the first and on connected() for the second.
 * Without a login the identity stays unknown but the bridge is still followed. Each controller is
 * ended with dispose(), which stops the car before it closes the connection.
 */
#include "halvek_car.h"

#include "fixtures/rosbridge/fake_rosbridge.h"
#include "fixtures/sshd/sshd_test_suite.h"
#include "support/await_task.h"
#include "support/coro_test_support.h"

#include "halvek/halvek_bridge.h"
#include "halvek/halvek_controller.h"

#include <QPointer>
#include <gtest/gtest.h>

// The car's controller: its identity read over the hub's login to a private sshd dressed
// as a car, its connection following the rosbridge peer, and how it ends.
namespace {

QString featureValue(const HalvekController &controller, const QString &label)
{
    for (const QVariant &feature : controller.overviewFeatures())
        if (feature.toMap().value(QStringLiteral("label")).toString() == label)
            return feature.toMap().value(QStringLiteral("value")).toString();
    return QStringLiteral("<none>");
}

class HalvekControllerTest : public SshdTestSuite {
protected:
    // This override replaces the base class's SetUp, so it has to call it for sshd_ to be ready.
    void SetUp() override
    {
        SshdTestSuite::SetUp();
        ASSERT_TRUE(peer.start());
    }

    // The fixture keeps no pointer to the bridge it hands over. Counting starts after the
    // constructor, so notifications told from inside it are missed; tests compare counts before
    // and after a step and never expect a total.
    std::unique_ptr<HalvekController> makeController(std::shared_ptr<DeviceSshSession> session)
    {
        auto controller = std::make_unique<HalvekController>(new HalvekBridge(QStringLiteral("127.0.0.1"), peer.port()),
                                                             std::move(session), sshd_->home());
        QObject::connect(controller.get(), &ProductController::changed, [this] { ++notifications; });
        return controller;
    }

    FakeRosbridge peer;
    int notifications = 0;
};

} // namespace

TEST_F(HalvekControllerTest, ReadsTheIdentityOnceOverTheHubsLogin)
{
    // The lines cover the ways a shell file may write a value: bare with a trailing comment, in
    // double quotes, plain, and in single quotes with blanks inside. The quotes and the comment
    // must not end up in the values.
    ASSERT_TRUE(halvek_car::plant(*sshd_, "export MACHINE_TYPE=halvek_acker_pro # the kit\n"
                                          "export LIDAR_TYPE=\"LD19\"\nexport DEPTH_CAMERA_TYPE=ascamera\n"
                                          "export VERSION='v2.3 | 88 | 2024-09-30'\n"));
    halvek_car::Login login(*sshd_);
    ASSERT_TRUE(login.session);
    auto controller = makeController(login.session);
    // Checked before any waiting, while the read over SSH cannot have finished, so the
    // placeholders are still in place.
    EXPECT_TRUE(controller->loading());
    EXPECT_EQ(featureValue(*controller, "设备地址"), QStringLiteral("127.0.0.1")) << "the host until addresses are read";
    EXPECT_EQ(featureValue(*controller, "底盘"), QStringLiteral("—"));

    ASSERT_TRUE(spinUntil([&] { return !controller->loading(); }, 20000));
    EXPECT_TRUE(controller->connected());
    EXPECT_FALSE(controller->error()) << controller->errorText().toStdString();
    // The one type text supplies the model, the steering shown under "底盘" and the answer to
    // canStrafe(): a car that steers its wheels cannot move sideways.
    EXPECT_EQ(controller->machineName(), QStringLiteral("Halvek Pro · 阿克曼转向"));
    EXPECT_FALSE(controller->canStrafe());
    EXPECT_EQ(controller->lidarType(), QStringLiteral("LD19"));
    EXPECT_EQ(controller->depthCameraType(), QStringLiteral("ascamera"));
    // The version is split at the bars: the first part and the date are shown, the 88 between them
    // is dropped.
    EXPECT_EQ(controller->version(), QStringLiteral("v2.3（2024-09-30）"));
    ASSERT_TRUE(controller->systemInfo());
    // The sshd runs on the machine that runs the test, so what was read over SSH must agree with
    // what Qt reports locally.
    EXPECT_EQ(controller->systemInfo()->hostname, QSysInfo::machineHostName());
    EXPECT_EQ(controller->systemInfo()->kernel, QSysInfo::kernelVersion());
    EXPECT_TRUE(controller->systemInfo()->memoryMb.value_or(0) > 0);
    EXPECT_TRUE(controller->systemInfo()->uptime.has_value());
    EXPECT_EQ(featureValue(*controller, "底盘"), QStringLiteral("阿克曼转向"));
    EXPECT_TRUE(featureValue(*controller, "内存").endsWith(QStringLiteral(" GB")));
    // The topic goes into the query as it is, with its slashes unescaped.
    EXPECT_EQ(controller->streamUrl(QStringLiteral("/depth_cam/rgb0/image_raw")),
              QStringLiteral("http://127.0.0.1:8080/stream?topic=/depth_cam/rgb0/image_raw"));

    // The servo states are only a reason to tell the panels; other topics are not.
    ASSERT_TRUE(spinUntil([&] { return peer.frames().size() == 1; }));
    // Taken once the subscription has reached the peer, so that the messages below are what raises
    // the count.
    const int before = notifications;
    ASSERT_TRUE(peer.send(R"({"op":"publish","topic":"/controller_manager/servo_states","msg":{"servo_state":[{"id":1}]}})"));
    // Right topic, but servo_state is an object here and a list in the message before; the two
    // together may add only one notification.
    ASSERT_TRUE(peer.send(R"({"op":"publish","topic":"/controller_manager/servo_states","msg":{"servo_state":{}}})"));
    ASSERT_TRUE(spinUntil([&] { return notifications == before + 1; }));
    controller->dispose();
}

TEST_F(HalvekControllerTest, ATypeFileWithoutMachineAndABrokenLoginSayWhy)
{
    // An empty MACHINE_TYPE counts as none. The rest of the file is still used, so the lidar type
    // is there alongside the error.
    ASSERT_TRUE(halvek_car::plant(*sshd_, "export LIDAR_TYPE=LD19\nexport MACHINE_TYPE=\n"));
    halvek_car::Login login(*sshd_);
    auto controller = makeController(login.session);
    ASSERT_TRUE(spinUntil([&] { return !controller->loading(); }, 20000));
    EXPECT_EQ(controller->error(), QStringLiteral("未能在设备上读到机型信息。"));
    EXPECT_EQ(controller->machineName(), QString());
    EXPECT_TRUE(controller->canStrafe()) << "an unknown machine may strafe";
    EXPECT_EQ(controller->lidarType(), QStringLiteral("LD19"));
    controller->dispose();

    // The login is gone before the command runs.
    halvek_car::Login closed(*sshd_);
    // The session object stays, with its connection closed. That is a failed read and gives an
    // error, unlike the null session of the next test.
    awaitTask(closed.session->connection()->close());
    auto broken = makeController(closed.session);
    ASSERT_TRUE(spinUntil([&] { return !broken->loading(); }, 20000));
    // A different text from the one above: there the file was read and named no machine, here
    // nothing could be read.
    EXPECT_EQ(broken->error(), QStringLiteral("读取机型信息失败，请确认设备连接正常。"));
    broken->dispose();
}

TEST_F(HalvekControllerTest, WithoutALoginItStopsLoadingWithNothingToSay)
{
    auto controller = makeController(nullptr);
    // Having no login is not an error, so loading must end without leaving a text behind.
    ASSERT_TRUE(spinUntil([&] { return !controller->loading(); }));
    EXPECT_FALSE(controller->error());
    EXPECT_FALSE(controller->systemInfo());
    EXPECT_FALSE(controller->hasSshSession());
    EXPECT_EQ(featureValue(*controller, "内存"), QStringLiteral("—"));
    EXPECT_EQ(featureValue(*controller, "设备地址"), QStringLiteral("127.0.0.1"));
    // The rows do not depend on what is known; unknown values show "—" instead of dropping their
    // row.
    EXPECT_EQ(controller->overviewFeatures().size(), 11);
    controller->dispose();
}

TEST_F(HalvekControllerTest, FollowsTheBridgeAndStopsTheCarBeforeClosing)
{
    auto controller = makeController(nullptr);
    ASSERT_TRUE(spinUntil([&] { return controller->connected(); }));
    // Only a rise is checked after the loss, since the number of notifications it causes is not
    // fixed here.
    const int afterConnect = notifications;
    ASSERT_TRUE(peer.drop());
    ASSERT_TRUE(spinUntil([&] { return !controller->connected(); }));
    EXPECT_GT(notifications, afterConnect) << "the loss is told";
    // Long enough for the bridge's 3 s retry and the new connection.
    ASSERT_TRUE(spinUntil([&] { return controller->connected(); }, 8000)) << "and the bridge comes back by itself";

    // Taken before dispose(), so anything told during it would count as well.
    const int beforeDispose = notifications;
    controller->dispose();
    // The stop and the close frame have to go out although the controller no longer exists.
    controller.reset(); // the workbench lets it go at once
    // The drop above ended connection 1, so the one being closed is number 2.
    ASSERT_TRUE(spinUntil([&] { return peer.count(QStringLiteral("closed 2")) == 1; }));
    const QStringList events = peer.events();
    // The last event but one must be the stop, sent on that same connection; had the close frame
    // gone first, the car would never have received it.
    EXPECT_TRUE(events.at(events.size() - 2).startsWith(QStringLiteral("frame 2 {\"op\":\"publish\"")))
        << events.join('\n').toStdString();
    EXPECT_TRUE(events.at(events.size() - 2).contains(QStringLiteral(R"("angular":{"x":0.0,"y":0.0,"z":0.0})")));
    EXPECT_EQ(events.last(), QStringLiteral("closed 2 1000")) << "the stop, then the close frame";
    EXPECT_EQ(notifications, beforeDispose) << "nothing is told after dispose";
}
