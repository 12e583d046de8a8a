/*
 * Runs the real controller against a scripted RPC server and compares both sides of each command:
 * the requests the server recorded, in order, and the running function, heartbeat, busy flag and
 * error line the controller reports. Answers are scripted with once for the next call of a method
 * or answer for all its calls, and a command is then awaited to its end. Signal spies are created
 * at the point from which notifications should count. Heartbeat tests wait in real time, as the
 * first beat comes about three seconds after a start.
 */
#include "dovrel_rpc_peer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

// The humanoid's controller against the scripted server: what reaches the robot for each
// command, the heartbeat's timing, and the state and error line the panels are told.
namespace {

using dovrel_peer::controllerFor;
using dovrel_peer::failureOf;

// Arrival times (monotonic seconds) of the requests of one method.
QList<double> arrivals(const FakeDovrelRpc &peer, const QString &method)
{
    // Keeps the order in which the server recorded the requests, so first() and last() mean the
    // earliest and the latest. The times all come from the server and can be subtracted from each
    // other.
    QList<double> times;
    for (const QJsonObject &request : peer.requests(method))
        times << request.value(QStringLiteral("at")).toDouble();
    return times;
}

class DovrelControllerOverServer : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so the recorded requests and scripted answers
    // start out empty.
    void SetUp() override { ASSERT_TRUE(peer.start()); }
    FakeDovrelRpc peer;
};

TEST_F(DovrelControllerOverServer, TogglingTheRunningFunctionStopsAndUnloadsEvenWhenTheRobotRefuses)
{
    auto controller = controllerFor(peer);
    awaitTask(controller->toggleFunction(DovrelFunction::kickBall));
    EXPECT_EQ(controller->running(), DovrelFunction::kickBall);
    EXPECT_TRUE(controller->heartbeatActive());
    EXPECT_FALSE(controller->busy());

    // The refusal is a proper result with false in front, not a transport error; its second
    // element ends up at the end of the error line.
    ASSERT_TRUE(peer.once(QStringLiteral("UnloadFunc"), QStringLiteral(R"(result [false,"busy"])")));
    // Created after the first toggle, so it counts just the notifications of the stop.
    QSignalSpy told(controller.get(), &ProductController::changed);
    awaitTask(controller->toggleFunction(DovrelFunction::kickBall));
    EXPECT_EQ(peer.methods(), (QStringList{"LoadFunc", "StartFunc", "StopFunc", "UnloadFunc"}));
    // The refused unload is reported but not undone: the function counts as stopped and its
    // heartbeat ends.
    EXPECT_EQ(controller->running(), std::nullopt);
    EXPECT_FALSE(controller->heartbeatActive());
    EXPECT_EQ(controller->error(), QStringLiteral("机器人操作失败。busy"));
    EXPECT_EQ(told.size(), 2) << "busy on, busy off";
}

TEST_F(DovrelControllerOverServer, SwitchingFunctionsSendsNoStopAndRestartsTheHeartbeat)
{
    auto controller = controllerFor(peer);
    awaitTask(controller->toggleFunction(DovrelFunction::kickBall));
    // The pause separates the two possible schedules. A heartbeat still counted from the first
    // start would come about 1 s after the switch (3 - 2), well below the 2.8 checked later.
    QTest::qWait(2000);
    awaitTask(controller->toggleFunction(DovrelFunction::faceDetect));
    EXPECT_EQ(controller->running(), DovrelFunction::faceDetect);
    const double switched = arrivals(peer, QStringLiteral("StartFunc")).last();
    ASSERT_TRUE(spinUntil([&] { return !peer.requests(QStringLiteral("Heartbeat")).isEmpty(); }, 6000));
    EXPECT_EQ(peer.methods(), (QStringList{"LoadFunc", "StartFunc", "LoadFunc", "StartFunc", "Heartbeat"}));
    const double beat = arrivals(peer, QStringLiteral("Heartbeat")).first();
    EXPECT_GE(beat - switched, 2.8) << "the first beat comes 3 s after the switch, not after the first start";
    EXPECT_LE(beat - switched, 4.0);
    // Index 1 is the second LoadFunc, the one sent by the switch; its single parameter is the
    // number of faceDetect, 6.
    const QJsonArray params =
        QJsonDocument::fromJson(peer.bodies(QStringLiteral("LoadFunc")).at(1).toLatin1()).object().value("params").toArray();
    EXPECT_EQ(params, QJsonArray{6});
}

TEST_F(DovrelControllerOverServer, AFailedStartKeepsTheFunctionBeforeAndItsHeartbeat)
{
    auto controller = controllerFor(peer);
    awaitTask(controller->toggleFunction(DovrelFunction::transport));
    // Scripted after transport has loaded, so the refusal meets the load of colorTrack.
    ASSERT_TRUE(peer.once(QStringLiteral("LoadFunc"), QStringLiteral(R"(result [false,"no camera"])")));
    awaitTask(controller->toggleFunction(DovrelFunction::colorTrack));
    EXPECT_EQ(peer.methods(), (QStringList{"LoadFunc", "StartFunc", "LoadFunc"})) << "no StartFunc after a failed load";
    // A switch replaces the running function only once the new one has started, so after a refused
    // load the old one stays in place with its heartbeat.
    EXPECT_EQ(controller->running(), DovrelFunction::transport);
    EXPECT_TRUE(controller->heartbeatActive());
    EXPECT_EQ(controller->error(), QStringLiteral("机器人操作失败。no camera"));
    EXPECT_FALSE(controller->busy());

}

TEST_F(DovrelControllerOverServer, StoppingWithNothingRunningSendsNothingButTellsTwice)
{
    auto controller = controllerFor(peer);
    QSignalSpy told(controller.get(), &ProductController::changed);
    // The spy just counts signals; this connection notes the busy flag at the moment of each one,
    // which shows that busy is set before the first and cleared before the second.
    QList<bool> busyWhenTold;
    QObject::connect(controller.get(), &ProductController::changed, [&] { busyWhenTold << controller->busy(); });
    awaitTask(controller->stopFunction());
    EXPECT_EQ(busyWhenTold, (QList<bool>{true, false}));
    // Leaves time for a stray request to arrive before the list is checked to be empty.
    QTest::qWait(200);
    EXPECT_TRUE(peer.requests().isEmpty());
}

TEST_F(DovrelControllerOverServer, FailedHeartbeatsChangeNothing)
{
    // Set with answer and not once, so every beat fails, not just the first.
    ASSERT_TRUE(peer.answer(QStringLiteral("Heartbeat"), QStringLiteral("status 500")));
    auto controller = controllerFor(peer);
    awaitTask(controller->toggleFunction(DovrelFunction::hurdles));
    QSignalSpy told(controller.get(), &ProductController::changed);
    // The second beat matters: it shows that a failed one does not end the heartbeat. At about 3 s
    // apart, two fit well into the 9 s limit.
    ASSERT_TRUE(spinUntil([&] { return peer.requests(QStringLiteral("Heartbeat")).size() >= 2; }, 9000));
    EXPECT_EQ(told.size(), 0);
    EXPECT_EQ(controller->error(), std::nullopt);
    EXPECT_EQ(controller->running(), DovrelFunction::hurdles);
}

TEST_F(DovrelControllerOverServer, ActionsReportTheRobotsRefusalAndASuccessClearsItQuietly)
{
    auto controller = controllerFor(peer);
    QSignalSpy told(controller.get(), &ProductController::changed);
    ASSERT_TRUE(peer.once(QStringLiteral("RunAction"), QStringLiteral(R"(result [false,"舵机过热"])")));
    awaitTask(controller->runAction(QStringLiteral("wave")));
    EXPECT_EQ(controller->error(), QStringLiteral("机器人操作失败。舵机过热"));
    // One notification, not the two of a function toggle: actions do not announce a busy phase,
    // they only tell of the failure.
    EXPECT_EQ(told.size(), 1);
    awaitTask(controller->runAction(QStringLiteral("bow")));
    EXPECT_EQ(controller->error(), std::nullopt);
    EXPECT_EQ(told.size(), 1) << "the line goes with the next notification";
    // A successful command without notification as well; the count checked after stopAction covers
    // it.
    awaitTask(controller->standUp());

    ASSERT_TRUE(peer.answer(QStringLiteral("StopActionGroup"), QStringLiteral("status 500")));
    awaitTask(controller->stopAction());
    EXPECT_EQ(told.size(), 1) << "a failed stop is silent";
    EXPECT_EQ(peer.methods(), (QStringList{"RunAction", "RunAction", "StandUp", "StopActionGroup"}));
    // Index 1 is the second action, "bow"; it is sent as the name followed by the number 1.
    EXPECT_EQ(QJsonDocument::fromJson(peer.bodies(QStringLiteral("RunAction")).at(1).toLatin1())
                  .object()
                  .value("params")
                  .toArray(),
              (QJsonArray{QStringLiteral("bow"), 1}));
}

TEST_F(DovrelControllerOverServer, DisposingWhileAFunctionRunsSendsNothingMore)
{
    auto controller = controllerFor(peer);
    awaitTask(controller->toggleFunction(DovrelFunction::stairway));
    QSignalSpy told(controller.get(), &ProductController::changed);
    controller->dispose();
    EXPECT_FALSE(controller->heartbeatActive());
    // Waits past the 3 s at which the first heartbeat would have been due, so a timer left running
    // by dispose would show up in the requests.
    QTest::qWait(3500);
    EXPECT_EQ(peer.methods(), (QStringList{"LoadFunc", "StartFunc"})) << "no StopFunc, no heartbeat";
    EXPECT_EQ(told.size(), 0);
}

} // namespace
