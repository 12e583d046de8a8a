/*
 * Works a controller from both sides: the tests set pulses or ask for moves, script the gateway's
 * answers, and then compare the recorded requests with the state, error text and change signals of
 * the controller. Polling starts by itself with the controller, so a test that counts requests or
 * signals first waits for the opening poll, and one that shapes this poll scripts the gateway
 * before building the controller. Commands and polls run side by side and both write the error
 * text, but only polls move the connected flag. Each controller made by controllerFor is disposed
 * within its test, while the gateway still exists.
 */
#include "brevian_gateway_peer.h"

#include <QElapsedTimer>

#include <algorithm>
#include <climits>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

// The arm's controller against the scripted gateway: stored pulses, the debounced
// command, the poll's connected flag and error text, change detection, polls that
// answer out of order, and disposal.
namespace {

using brevian_peer::controllerFor;

const QString kUnreachable = QStringLiteral("无法连接到机械臂，请检查网络与设备服务后重试。");

// Joint2 stays at 0.5, so two of these states differ in joint1's position alone.
QString fixedState(double joint1)
{
    return QStringLiteral(R"({"joint_state":{"name":["joint1","joint2"],"position":[%1,0.5]}})").arg(joint1);
}

class BrevianControllerOverGateway : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(peer.start()); }

    // Waits until the controller's first poll has been applied.
    bool firstPollDone(const ::BrevianController &controller)
    {
        // A finished poll leaves either the connected flag or an error, and a new controller has
        // neither. The check is good for the first poll only; later it is true at once.
        return spinUntil([&] { return controller.connected() || controller.errorMessage().has_value(); }, 10000);
    }

    // Outlives the controllers made by controllerFor, which are locals of the test bodies.
    FakeBrevianGateway peer;
};

TEST_F(BrevianControllerOverGateway, StartsAtTheArmsRestingPulsesAndClampsWhatItIsGiven)
{
    // With its read left unanswered the first poll cannot finish, so the values below are the
    // controller's own starting values and nothing a poll brought in.
    ASSERT_TRUE(peer.hang(QStringLiteral("/state")));
    auto controller = controllerFor(peer);
    for (const BrevianJointInfo &joint : brevianJoints())
        EXPECT_EQ(controller->pulseOf(joint.joint), 500) << joint.key.toStdString();
    EXPECT_EQ(controller->gripper(), 200);
    EXPECT_FALSE(controller->connected());
    EXPECT_FALSE(controller->state().has_value());

    // Both ends belong to the range: 0 and 1000 stay as given, while -5 becomes 0 and 1200 becomes
    // 1000. The extreme ints would expose arithmetic that overflows before the clamp.
    const struct {
        int given;
        int stored;
    } cases[] = {{-5, 0}, {0, 0}, {1, 1}, {999, 999}, {1000, 1000}, {1200, 1000}, {INT_MIN, 0}, {INT_MAX, 1000}};
    for (const auto &c : cases) {
        controller->setJoint(BrevianJoint::joint1, c.given);
        EXPECT_EQ(controller->pulseOf(BrevianJoint::joint1), c.stored) << c.given;
        controller->setGripper(c.given);
        EXPECT_EQ(controller->gripper(), c.stored) << c.given;
    }
    controller->dispose();
}

TEST_F(BrevianControllerOverGateway, ABurstOfSliderMovesSendsOneCommandAfterTheLastWithEveryPulse)
{
    auto controller = controllerFor(peer);
    ASSERT_TRUE(firstPollDone(*controller));
    QElapsedTimer sinceLast;
    // The moves come 50 ms apart, within the 120 ms debounce, so each one starts the wait again
    // and none is sent on its own.
    for (const int pulse : {510, 520, 530}) {
        controller->setJoint(BrevianJoint::joint2, pulse);
        sinceLast.start();
        QTest::qWait(50);
    }
    controller->setGripper(300);
    // The gripper change is the last of the burst, so the time is measured from here. Asking for
    // 110 ms leaves some slack for timer precision and for the moment between the change and this
    // start.
    sinceLast.start();
    ASSERT_TRUE(spinUntil([&] { return peer.requests(QStringLiteral("/command")).size() == 1; }, 5000));
    EXPECT_GE(sinceLast.elapsed(), 110) << "the command leaves 120 ms after the last change";
    // More than three debounce periods, enough for a surplus second command to show itself.
    QTest::qWait(400);
    const QList<QJsonObject> commands = peer.requests(QStringLiteral("/command"));
    ASSERT_EQ(commands.size(), 1) << "one command for the whole burst";
    // Joint2 appears with its last pulse, 530, and the joints nobody touched are sent too, at
    // their resting 500. The duration of 0.8 seconds applies as long as no move has set another.
    EXPECT_EQ(commands.first().value("body").toString(),
              QStringLiteral(R"({"unit":"pulse","duration":0.8,"arm":{"joint1":500,"joint2":530,"joint3":500,"joint4":500,"joint5":500},"gripper":300})"));
    controller->dispose();
}

TEST_F(BrevianControllerOverGateway, MoveToSendsAtOnceAndItsDurationStaysForLaterMoves)
{
    auto controller = controllerFor(peer);
    ASSERT_TRUE(firstPollDone(*controller));
    // The clamp holds for moves as well: -3 is sent as 0 and a gripper of 1500 as 1000. Joints
    // that are not named keep their pulse. Once the task is done the request has been recorded, so
    // its count is checked without waiting.
    awaitTask(controller->moveTo(1500, {{BrevianJoint::joint4, -3}, {BrevianJoint::joint1, 700}},
                                 std::chrono::milliseconds(1000)));
    ASSERT_EQ(peer.requests(QStringLiteral("/command")).size(), 1);
    EXPECT_EQ(peer.requests(QStringLiteral("/command")).last().value("body").toString(),
              QStringLiteral(R"({"unit":"pulse","duration":1.0,"arm":{"joint1":700,"joint2":500,"joint3":500,"joint4":0,"joint5":500},"gripper":1000})"));
    // A slider move brings no duration of its own, so it shows which one the controller kept: 1.0
    // from the move above, not the initial 0.8.
    controller->setJoint(BrevianJoint::joint5, 10);
    ASSERT_TRUE(spinUntil([&] { return peer.requests(QStringLiteral("/command")).size() == 2; }, 5000));
    EXPECT_TRUE(peer.requests(QStringLiteral("/command")).last().value("body").toString().contains(
        QStringLiteral(R"("duration":1.0,)")));
    controller->dispose();
}

TEST_F(BrevianControllerOverGateway, PollsSetTheConnectedFlagAndTheErrorText)
{
    // Each kind of failure has its own text: an error status, a body that is no object, an ok of
    // false with the gateway's error appended, and fields of the wrong type, such as a name that
    // is an object instead of a list.
    const struct {
        int status;
        const char *body;
        QString error;
    } failures[] = {
        {500, "{}", QStringLiteral("机械臂服务出错，请稍后重试。")},
        {200, "[]", QStringLiteral("机械臂响应格式异常。")},
        {200, R"({"ok":false,"error":"estop"})", QStringLiteral("机械臂操作失败。estop")},
        {200, R"({"joint_state":{"position":["x"]}})", QStringLiteral("机械臂通信异常。")},
        {200, R"({"joint_state":{"name":{}}})", QStringLiteral("机械臂通信异常。")},
        {200, R"({"joint_state":{},"simulator":{"ready":1}})", QStringLiteral("机械臂通信异常。")},
    };
    auto controller = controllerFor(peer);
    // One good poll has to come first, because the loop checks that the state it brought survives
    // every failure.
    ASSERT_TRUE(spinUntil([&] { return controller->connected(); }));
    QSignalSpy changes(controller.get(), &ProductController::changed);
    for (const auto &f : failures) {
        ASSERT_TRUE(peer.answer(QStringLiteral("/state"), f.status, QString::fromUtf8(f.body)));
        awaitTask(controller->poll());
        EXPECT_FALSE(controller->connected()) << f.body;
        EXPECT_EQ(controller->errorText(), f.error) << f.body;
        EXPECT_TRUE(controller->state().has_value()) << "the last good state stays";
    }
    // Takes back the scripted answers, so that /state succeeds again.
    ASSERT_TRUE(peer.reset());
    const int before = changes.size();
    awaitTask(controller->poll());
    EXPECT_TRUE(controller->connected());
    EXPECT_FALSE(controller->errorMessage().has_value());
    EXPECT_GT(changes.size(), before) << "recovery is told";
    controller->dispose();

    // Nothing listening at all.
    auto *http = new QNetworkAccessManager();
    ::BrevianController orphan(BrevianGateway(QUrl(QStringLiteral("http://127.0.0.1:1")), http), http);
    // With nobody listening the first poll ends in an error text only, which is enough for
    // firstPollDone to return.
    ASSERT_TRUE(firstPollDone(orphan));
    EXPECT_FALSE(orphan.connected());
    EXPECT_EQ(orphan.errorText(), kUnreachable);
}

TEST_F(BrevianControllerOverGateway, AFailingCommandShowsItsErrorButLeavesTheConnection)
{
    auto controller = controllerFor(peer);
    ASSERT_TRUE(spinUntil([&] { return controller->connected(); }));
    ASSERT_TRUE(peer.answer(QStringLiteral("/command"), 200, QStringLiteral(R"({"ok":false,"error":"limit"})")));
    // No joint is named and 200 is the gripper's resting pulse, yet the move still sends a
    // command, and its answer sets the error.
    awaitTask(controller->moveTo(200, {}));
    EXPECT_EQ(controller->errorText(), QStringLiteral("机械臂操作失败。limit"));
    // A refused command says nothing about whether the arm can be reached; that flag is left to
    // the polls.
    EXPECT_TRUE(controller->connected());
    ASSERT_TRUE(peer.answer(QStringLiteral("/command"), 200, QStringLiteral(R"({"ok":true})")));
    QSignalSpy changes(controller.get(), &ProductController::changed);
    awaitTask(controller->moveTo(200, {}));
    EXPECT_FALSE(controller->errorMessage().has_value()) << "a command that goes through clears it";
    EXPECT_GE(changes.size(), 1);
    ASSERT_TRUE(peer.answer(QStringLiteral("/reset_world"), 201, QStringLiteral("{}")));
    const int reads = peer.requests(QStringLiteral("/state")).size();
    awaitTask(controller->resetWorld());
    EXPECT_EQ(peer.requests(QStringLiteral("/reset_world")).size(), 1);
    EXPECT_GT(peer.requests(QStringLiteral("/state")).size(), reads) << "a reset is followed by a poll";
    EXPECT_EQ(controller->errorText(), QString()) << "that poll went through and cleared the reset's error";
    controller->dispose();
}

TEST_F(BrevianControllerOverGateway, AGraspFailureKeepsTheLastGraspAndStillConnects)
{
    ASSERT_TRUE(peer.answer(QStringLiteral("/state"), 200, fixedState(0.1)));
    ASSERT_TRUE(peer.answer(QStringLiteral("/grasp/state"), 200, QStringLiteral(R"({"grasp":{"attached":true}})")));
    auto controller = controllerFor(peer);
    ASSERT_TRUE(spinUntil([&] { return controller->grasp().has_value(); }));
    // One poll reads both paths. Here /state brings the new 0.2 while /grasp/state fails, so the
    // poll has to keep the new state next to the old grasp.
    ASSERT_TRUE(peer.answer(QStringLiteral("/grasp/state"), 500, QStringLiteral("{}")));
    ASSERT_TRUE(peer.answer(QStringLiteral("/state"), 200, fixedState(0.2)));
    awaitTask(controller->poll());
    EXPECT_TRUE(controller->connected());
    EXPECT_EQ(controller->state()->positionFor(QStringLiteral("joint1")), 0.2);
    ASSERT_TRUE(controller->grasp().has_value());
    EXPECT_TRUE(controller->grasp()->attached);
    controller->dispose();
}

TEST_F(BrevianControllerOverGateway, PollsThatChangeNothingDoNotNotify)
{
    ASSERT_TRUE(peer.answer(QStringLiteral("/state"), 200, fixedState(0.1)));
    auto controller = controllerFor(peer);
    // Has to be in place before firstPollDone runs the event loop, or the first signal would be
    // missed.
    QSignalSpy changes(controller.get(), &ProductController::changed);
    ASSERT_TRUE(firstPollDone(*controller));
    EXPECT_EQ(changes.size(), 1) << "the first poll always notifies";
    for (int i = 0; i < 3; ++i)
        awaitTask(controller->poll());
    // The positions are still 0.1 and 0.5 and only the names and the objects differ, so a
    // comparison of whole answers would notify here.
    ASSERT_TRUE(peer.answer(QStringLiteral("/state"), 200,
                            QStringLiteral(R"({"joint_state":{"name":["a","b"],"position":[0.1,0.5]},"objects":[{"pose":{"position":{}}}]})")));
    awaitTask(controller->poll());
    EXPECT_EQ(changes.size(), 1) << "new names or scene objects alone are no change";
    ASSERT_TRUE(peer.answer(QStringLiteral("/state"), 200, fixedState(0.3)));
    awaitTask(controller->poll());
    EXPECT_EQ(changes.size(), 2);
    // /state still answers with 0.3, so the third signal can come from the grasp alone.
    ASSERT_TRUE(peer.answer(QStringLiteral("/grasp/state"), 200, QStringLiteral(R"({"grasp":{"attached":true}})")));
    awaitTask(controller->poll());
    EXPECT_EQ(changes.size(), 3) << "the grasp flag is part of the change";
    controller->dispose();
}

TEST_F(BrevianControllerOverGateway, PollsKeepStartingEvery900MsAndASlowOneNeverShowsAnOlderState)
{
    auto controller = controllerFor(peer);
    ASSERT_TRUE(firstPollDone(*controller));
    // The next read answers late with a state older than every read after it.
    ASSERT_TRUE(peer.once(QStringLiteral("/state"), 2500, 200, fixedState(-9)));
    // Held back for 2500 ms, that read is overtaken by at least two polls of the 900 ms tick.
    const int before = peer.requests(QStringLiteral("/state")).size();
    std::vector<double> shown;
    // Records joint1 at each change signal, so the vector holds the states in the order in which
    // an observer would have seen them.
    QObject::connect(controller.get(), &ProductController::changed, [&] {
        if (controller->state())
            shown.push_back(controller->state()->positionFor(QStringLiteral("joint1")).value_or(0));
    });
    QElapsedTimer timer;
    timer.start();
    // Four ticks of 900 ms take 3600 ms, so 4000 ms hold the four polls required below even though
    // one answer is late.
    ASSERT_TRUE(spinUntil([&] { return timer.elapsed() > 4000; }, 6000));
    const int started = peer.requests(QStringLiteral("/state")).size() - before;
    EXPECT_GE(started, 4) << "ticks do not wait for the slow poll";
    EXPECT_EQ(std::count(shown.begin(), shown.end(), -9.0), 0) << "the late answer is dropped";
    // Relies on the gateway's unscripted answers giving a higher joint1 with every read, so a step
    // back would mean that an older state was shown.
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_GT(shown[i], shown[i - 1]) << "the shown state only moves forward";
    // The slot writes to a local vector that is destroyed before the controller, so the signals
    // must have ended by then.
    controller->dispose();
}

TEST_F(BrevianControllerOverGateway, DisposingStopsPollsAndThePendingCommand)
{
    auto controller = controllerFor(peer);
    ASSERT_TRUE(firstPollDone(*controller));
    // Keeps the read started below unanswered for 300 ms, long enough for dispose to come in
    // between.
    ASSERT_TRUE(peer.delay(QStringLiteral("/state"), 300));
    const int before = peer.requests(QStringLiteral("/state")).size();
    controller->refresh(); // in flight while disposing
    ASSERT_TRUE(spinUntil([&] { return peer.requests(QStringLiteral("/state")).size() > before; }));
    // Starts the 120 ms debounce; dispose follows right away, so the command is still waiting when
    // it is called.
    controller->setJoint(BrevianJoint::joint3, 900);
    // Attached just before the disposal, so only signals from then on are counted.
    QSignalSpy changes(controller.get(), &ProductController::changed);
    controller->dispose();
    const int reads = peer.requests(QStringLiteral("/state")).size();
    // Covers the late answer at 300 ms, the end of the debounce at 120 ms and two ticks of 900 ms,
    // so each of them would have had time to show.
    QTest::qWait(2200);
    EXPECT_EQ(peer.requests(QStringLiteral("/command")).size(), 0) << "the pending command never leaves";
    EXPECT_EQ(peer.requests(QStringLiteral("/state")).size(), reads) << "no poll starts after dispose";
    EXPECT_EQ(changes.size(), 0) << "the late answer changes nothing";
    // A move asked for after disposal still completes its task, but sends nothing.
    awaitTask(controller->moveTo(100, {}));
    EXPECT_EQ(peer.requests(QStringLiteral("/command")).size(), 0);
}

TEST_F(BrevianControllerOverGateway, DisposingDuringTheFirstPollNeverStartsPolling)
{
    // The delay leaves the first poll in flight when dispose is called. Its answer must then
    // neither set the connected flag nor start the regular ticks.
    ASSERT_TRUE(peer.delay(QStringLiteral("/state"), 500));
    auto controller = controllerFor(peer);
    ASSERT_TRUE(spinUntil([&] { return peer.requests(QStringLiteral("/state")).size() == 1; }));
    controller->dispose();
    // The answer is due after 500 ms, and the remaining 2000 ms would hold two ticks of 900 ms had
    // polling begun.
    QTest::qWait(2500);
    EXPECT_EQ(peer.requests(QStringLiteral("/state")).size(), 1);
    EXPECT_FALSE(controller->connected());
}

} // namespace
