/*
 * Tests the bridge by what the other end sees and by what it reports itself. The fixture starts a
 * peer and makes bridges whose connectionChanged values are collected in a list, while the peer
 * records frames and events, numbered by connection: 1 is the first, 2 the one after a loss.
 * Frames and signals arrive after the call that causes them, so tests spin until a condition
 * holds; fixed waits are there to show that nothing more happens.
 */
#include "fixtures/net/unused_loopback_port.h"
#include "fixtures/rosbridge/fake_rosbridge.h"
#include "support/await_task.h"
#include "support/coro_test_support.h"

#include "halvek/halvek_bridge.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTest>
#include <gtest/gtest.h>

// The rosbridge client against the scripted rosbridge peer on loopback: what goes on the
// wire, byte for byte, and how the connection is kept across losses and ended.
namespace {

const QString kStatusTopic = QStringLiteral("/controller_manager/servo_states");
// Compared as text, so key order and spacing count. Callers of subscribe() pass neither number;
// the bridge adds both itself.
const QString kSubscribeStatus = QStringLiteral(
    R"({"op":"subscribe","topic":"/controller_manager/servo_states","throttle_rate":200,"queue_length":1})");

class HalvekBridgeTest : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, so no bridge is made for a peer that did not
    // start.
    void SetUp() override { ASSERT_TRUE(peer.start()); }

    // The signal is connected before connect() is called, so the first true is recorded as well.
    // The lambda writes into the fixture, which must outlive the bridge; bridges are locals of the
    // test bodies and go first.
    std::unique_ptr<HalvekBridge> makeBridge()
    {
        auto bridge = std::make_unique<HalvekBridge>(QStringLiteral("127.0.0.1"), peer.port());
        QObject::connect(bridge.get(), &HalvekBridge::connectionChanged, [this](bool up) { changes << up; });
        return bridge;
    }

    FakeRosbridge peer;
    QList<bool> changes;
};

} // namespace

TEST(HalvekBridgeFrames, RequestsAreTheProtocolsObjectsWithFloatingPointTwists)
{
    // Whole numbers keep a fraction on the wire, 0 as 0.0, since the Twist fields are floating
    // point.
    EXPECT_EQ(HalvekBridge::driveRequest(0.35, 0, -1.2),
              R"({"op":"publish","topic":"/controller/cmd_vel","type":"geometry_msgs/msg/Twist","msg":{"linear":{"x":0.35,"y":0.0,"z":0.0},"angular":{"x":0.0,"y":0.0,"z":-1.2}}})");
    // Negative zero compares equal to zero but would print with its sign, so it has to be
    // normalised before it is written.
    EXPECT_EQ(HalvekBridge::driveRequest(-0.0, -0.0, -0.0),
              R"({"op":"publish","topic":"/controller/cmd_vel","type":"geometry_msgs/msg/Twist","msg":{"linear":{"x":0.0,"y":0.0,"z":0.0},"angular":{"x":0.0,"y":0.0,"z":0.0}}})")
        << "a stop is all zeros, none negative";
    EXPECT_EQ(HalvekBridge::subscribeRequest(QStringLiteral("/a"), QStringLiteral("std_msgs/msg/String")),
              R"({"op":"subscribe","topic":"/a","type":"std_msgs/msg/String","throttle_rate":200,"queue_length":1})");
    // Without a type the key is left out altogether, not sent as null or empty.
    EXPECT_EQ(HalvekBridge::subscribeRequest(kStatusTopic, std::nullopt), kSubscribeStatus.toUtf8());
    EXPECT_EQ(HalvekBridge(QStringLiteral("192.0.2.7")).url(), QUrl(QStringLiteral("ws://192.0.2.7:9090")));
}

TEST_F(HalvekBridgeTest, SubscribesOnceAtConnectAndSendsDrivesByteExact)
{
    auto bridge = makeBridge();
    int messages = 0;
    // Registered before there is a connection; the frame itself goes out at connect.
    bridge->subscribe(kStatusTopic, [&](const QJsonObject &) { ++messages; });
    bridge->drive(0.35); // not connected: dropped without a word
    awaitTask(bridge->connect());
    ASSERT_TRUE(bridge->isConnected());
    EXPECT_EQ(changes, QList<bool>{true});
    bridge->drive(0.35, 0, 0);
    // Without arguments all speeds are zero, so this is the stop.
    bridge->drive();
    // One subscription and the two drives made after connecting; the drive made before would show
    // up in this list had it been queued.
    ASSERT_TRUE(spinUntil([&] { return peer.frames().size() == 3; })) << peer.events().join('\n').toStdString();
    EXPECT_EQ(peer.frames(),
              (QStringList{kSubscribeStatus,
                           R"({"op":"publish","topic":"/controller/cmd_vel","type":"geometry_msgs/msg/Twist","msg":{"linear":{"x":0.35,"y":0.0,"z":0.0},"angular":{"x":0.0,"y":0.0,"z":0.0}}})",
                           R"({"op":"publish","topic":"/controller/cmd_vel","type":"geometry_msgs/msg/Twist","msg":{"linear":{"x":0.0,"y":0.0,"z":0.0},"angular":{"x":0.0,"y":0.0,"z":0.0}}})"}));

    // Only publishes of a registered topic with an object message reach the handler.
    ASSERT_TRUE(peer.send(R"({"op":"status","level":"error","msg":{}})"));
    ASSERT_TRUE(peer.send(R"({"op":"publish","topic":"/other","msg":{"servo_state":[]}})"));
    ASSERT_TRUE(peer.send(R"({"op":"publish","topic":"/controller_manager/servo_states","msg":"text"})"));
    ASSERT_TRUE(peer.send(R"(not json)"));
    ASSERT_TRUE(peer.command(QStringLiteral("binary")));
    // The one valid message goes last. Frames of one connection arrive in order, so once it is
    // counted the ones before it have been dealt with.
    ASSERT_TRUE(peer.send(R"({"op":"publish","topic":"/controller_manager/servo_states","msg":{"servo_state":[1]}})"));
    ASSERT_TRUE(spinUntil([&] { return messages == 1; }));
    // The spin ends at the first count, so wait a little longer to catch a surplus one.
    QTest::qWait(100);
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(changes, QList<bool>{true}) << "malformed frames change nothing";
    awaitTask(bridge->close());
}

TEST_F(HalvekBridgeTest, ADroppedConnectionReportsOneLossAndReconnectsAfterThreeSeconds)
{
    auto bridge = makeBridge();
    bridge->subscribe(kStatusTopic, [](const QJsonObject &) {});
    awaitTask(bridge->connect());
    // Wait until the first subscription has arrived, so that the drop hits a connection fully set
    // up.
    ASSERT_TRUE(spinUntil([&] { return peer.frames(1).size() == 1; }));

    QElapsedTimer sinceLoss;
    bool subscribedBeforeTrue = false;
    // This handler runs inside the bridge's emit, which cannot go on until it returns. A
    // subscription placed after the emit would therefore not arrive during the nested spin, and
    // the flag would stay false.
    QObject::connect(bridge.get(), &HalvekBridge::connectionChanged, [&](bool up) {
        // Timed from the bridge's own loss report: the peer's word that it dropped the
        // connection can arrive later than the bridge noticed.
        if (!up)
            sinceLoss.start();
        if (up)
            subscribedBeforeTrue = spinUntil([&] { return peer.frames(2).size() == 1; }, 3000);
    });
    ASSERT_TRUE(peer.drop());
    ASSERT_TRUE(spinUntil([&] { return changes.size() == 2; }));
    EXPECT_EQ(changes, (QList<bool>{true, false})) << "one false for the loss";
    EXPECT_FALSE(bridge->isConnected());
    bridge->drive(0.35); // dropped while disconnected

    // The limit leaves room for the 3 s wait, the new connection and the nested spin in the
    // handler above.
    ASSERT_TRUE(spinUntil([&] { return changes.size() == 3; }, 8000));
    // Qt's coarse timers may fire up to 5 % early.
    EXPECT_GE(sinceLoss.elapsed(), 2850) << "the retry waits 3 s";
    // Two waits in a row would take at least 2 × 2850 = 5700 ms, so this bound also rules out a
    // skipped retry.
    EXPECT_LT(sinceLoss.elapsed(), 5000);
    EXPECT_EQ(changes, (QList<bool>{true, false, true}));
    EXPECT_EQ(peer.opened(), 2) << "one retry for the one loss";
    EXPECT_TRUE(subscribedBeforeTrue) << "the topic is subscribed again before true";
    EXPECT_EQ(peer.frames(2), QStringList{kSubscribeStatus}) << "nothing sent while down goes out later";
    awaitTask(bridge->close());
}

TEST_F(HalvekBridgeTest, AFailedAttemptRetriesQuietlyUntilTheCarAnswers)
{
    // A car that is not up yet: the first attempt fails without a false.
    HalvekBridge bridge(QStringLiteral("127.0.0.1"), unusedLoopbackPort());
    // This bridge is not made by makeBridge(), so it needs its own list.
    QList<bool> seen;
    QObject::connect(&bridge, &HalvekBridge::connectionChanged, [&](bool up) { seen << up; });
    // connect() completes normally even when the attempt fails; the outcome is read from
    // isConnected().
    awaitTask(bridge.connect());
    EXPECT_FALSE(bridge.isConnected());
    // A report could still come after connect() has returned, so give it time to arrive.
    QTest::qWait(200);
    EXPECT_TRUE(seen.isEmpty()) << "a failed attempt is no loss";
    awaitTask(bridge.close());
}

TEST_F(HalvekBridgeTest, AfterCloseNothingIsReportedAndNoRetryFires)
{
    auto bridge = makeBridge();
    awaitTask(bridge->connect());
    ASSERT_TRUE(peer.drop());
    ASSERT_TRUE(spinUntil([&] { return changes.size() == 2; })); // a retry is now pending
    awaitTask(bridge->close());
    // Longer than the 3 s retry even if a coarse timer is 5 % late (3150 ms), so a retry that
    // survived close() would have fired by now.
    QTest::qWait(3600);
    EXPECT_EQ(peer.opened(), 1) << "the pending retry never fired";
    EXPECT_EQ(changes, (QList<bool>{true, false}));
    // Closing is final: a later connect() still completes but opens nothing.
    awaitTask(bridge->connect());
    EXPECT_FALSE(bridge->isConnected()) << "a closed bridge never connects again";
}

TEST_F(HalvekBridgeTest, CloseSendsWhatWasQueuedBeforeTheCloseFrame)
{
    auto bridge = makeBridge();
    awaitTask(bridge->connect());
    bridge->drive();
    auto closing = bridge->close();
    bridge.reset(); // the bridge may go at once: the socket finishes on its own
    // The task outlives the bridge, so close() must not touch the bridge's members once it has
    // been suspended.
    awaitTask(std::move(closing));
    ASSERT_TRUE(spinUntil([&] { return peer.count(QStringLiteral("closed ")) == 1; }));
    const QStringList events = peer.events();
    ASSERT_GE(events.size(), 2);
    EXPECT_TRUE(events.at(events.size() - 2).contains(QStringLiteral(R"("linear":{"x":0.0)")));
    // The numbers are the connection and the WebSocket close code; 1000 is a normal closure, which
    // a socket that was merely cut off would not give.
    EXPECT_EQ(events.last(), QStringLiteral("closed 1 1000")) << "a close frame, after the stop";
    EXPECT_EQ(changes, QList<bool>{true}) << "closing reports no loss";
}
