/*
 * Checks the remote control without a window: first the joystick's geometry and the key bindings
 * as pure tables, then the joystick and keyboard states sending through one commands object to a
 * scripted robot. Inputs are plain method calls, and the outcome is the ordered list of requests
 * the robot received. A new input usually waits until the last request has settled, because
 * requests travel separately and a stop can overtake the walk it is meant to end.
 */
#include "dovrel_remote_calls.h"
#include "dovrel_rpc_peer.h"

#include "support/coro_test_support.h"
#include "support/quick_scene_driver.h"

#include "dovrel/dovrel_joystick_state.h"
#include "dovrel/dovrel_keyboard_state.h"
#include "dovrel/dovrel_remote_commands.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>

// The humanoid's remote control, counted where the robot would see it: the requests at
// the scripted JSON-RPC server. The joystick's geometry and the key bindings as tables,
// then the joystick, keyboard and command states over a controller at the robot.
namespace {

using Direction = DovrelJoystickState::Direction;

using namespace dovrel_remote_calls;

// Offsets are from the centre with y growing downwards, so (0, -30) is forward. On an exact
// diagonal the vertical direction wins: (30, -30) is forward, and one pixel more sideways, (31,
// -30), is right.
TEST(DovrelJoystickGeometry, SectorsDeadZoneAndTravel)
{
    const struct {
        QPointF v;
        Direction direction;
    } sectors[] = {
        {{0, -30}, Direction::Forward}, {{0, 30}, Direction::Back},   {{-30, 0}, Direction::Left},
        {{30, 0}, Direction::Right},    {{30, 30}, Direction::Back},   {{-30, -30}, Direction::Forward},
        {{30, -30}, Direction::Forward}, {{31, -30}, Direction::Right}, {{-30, 29}, Direction::Left},
    };
    for (const auto &c : sectors)
        EXPECT_EQ(DovrelJoystickState::directionOf(c.v), c.direction) << c.v.x() << "," << c.v.y();

    // Pointers are in the joystick's coordinates with the centre at (100, 100), knobs are offsets
    // from it. The pointer (400, 100) is 300 px to the right, so the knob stops at (63, 0). The
    // pointer (-200, -200) lies on a diagonal, so each part is 63 / √2, about 44.5, and the tie
    // goes to forward, index 0.
    const struct {
        QPointF pointer;
        QPointF knob;
        int direction;
    } moves[] = {
        {{100, 80}, {0, -20}, -1},      // inside the dead zone
        {{100, 74.8}, {0, -25.2}, 0},   // on its edge: a direction
        {{400, 100}, {63, 0}, 3},       // far out: 63 px at most
        {{-200, -200}, {-63 / std::sqrt(2.0), -63 / std::sqrt(2.0)}, 0},
    };
    for (const auto &c : moves) {
        // A fresh joystick for each row, with no commands set: the geometry works without them.
        DovrelJoystickState joystick;
        // The press alone already moves the knob and picks the direction; no move is needed.
        joystick.press(c.pointer.x(), c.pointer.y());
        EXPECT_NEAR(joystick.knobX(), c.knob.x(), 1e-6) << c.pointer.x() << "," << c.pointer.y();
        EXPECT_NEAR(joystick.knobY(), c.knob.y(), 1e-6) << c.pointer.x() << "," << c.pointer.y();
        EXPECT_EQ(joystick.directionIndex(), c.direction) << c.pointer.x() << "," << c.pointer.y();
        // The small allowance is for rounding in the scaled diagonal.
        EXPECT_LE(std::hypot(joystick.knobX(), joystick.knobY()), 63 + 1e-9);
    }
}

TEST(DovrelRemotePanelKeyBindings, KeysGroupsAndWhatPassesOn)
{
    const struct {
        int key;
        // Shift's own press carries the Shift modifier and must still be bound, while the keypad
        // modifier alone turns a bound 1 into an unbound one.
        Qt::KeyboardModifiers modifiers;
        const char *action; // nullptr: not bound
        // Only W and S are held keys, which run until released; the others act once for each
        // press.
        bool hold;
        const char *badge;
    } cases[] = {
        {Qt::Key_W, {}, "go_forward", true, "W"},
        {Qt::Key_S, {}, "back_fast", true, "S"},
        {Qt::Key_A, {}, "turn_left", false, "A"},
        {Qt::Key_D, {}, "turn_right", false, "D"},
        {Qt::Key_Q, {}, "left_move_fast", false, "Q"},
        {Qt::Key_E, {}, "right_move_fast", false, "E"},
        {Qt::Key_Space, {}, "stepping", false, "Space"},
        {Qt::Key_Shift, Qt::ShiftModifier, "stand_slow", false, "Shift"},
        {Qt::Key_1, {}, "wave", false, "1"},
        {Qt::Key_2, {}, "bow", false, "2"},
        {Qt::Key_3, {}, "twist", false, "3"},
        {Qt::Key_4, {}, "chest", false, "4"},
        {Qt::Key_5, {}, "stand_up_front", false, "5"},
        {Qt::Key_1, Qt::KeypadModifier, nullptr, false, nullptr},
        {Qt::Key_6, {}, nullptr, false, nullptr},
        {Qt::Key_X, {}, nullptr, false, nullptr},
    };
    for (const auto &c : cases) {
        const std::optional<DovrelKeyBinding> binding = DovrelKeyboardState::bindingFor(c.key, c.modifiers);
        // Ends the test on a mismatch, so a null action or badge from the table never reaches
        // fromLatin1() below.
        ASSERT_EQ(binding.has_value(), c.action != nullptr) << c.key;
        if (!binding)
            continue;
        EXPECT_EQ(binding->action, QString::fromLatin1(c.action));
        EXPECT_EQ(binding->hold, c.hold) << c.action;
        EXPECT_EQ(binding->badge, QString::fromLatin1(c.badge));
    }
}

// The commands and states over a controller at the scripted robot, without a window.
class DovrelRemotePanelStates : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(robot.start());
        controller = dovrel_peer::controllerFor(robot);
        commands.setController(controller.get());
    }
    // Runs while the commands still point at the controller; both are destroyed only afterwards.
    void TearDown() override { controller->dispose(); }

    FakeDovrelRpc robot;
    std::unique_ptr<DovrelController> controller;
    // Declared after the controller it is given as a raw pointer, so it is destroyed before it.
    DovrelRemoteCommands commands;
};

TEST_F(DovrelRemotePanelStates, JoystickSendsOnSectorChangesAndStopsOnReturnOrRelease)
{
    DovrelJoystickState joystick;
    joystick.setCommands(&commands);
    joystick.press(100, 100);
    // The last step is at y = 76, an offset of 24 px and so still inside the dead zone.
    for (int y = 99; y >= 76; --y)
        joystick.moveTo(100, y);
    EXPECT_TRUE(settledCalls(robot).isEmpty()) << "nothing inside 25.2 px";
    // Each request is let through before the next: they travel on connections of their own.
    joystick.moveTo(100, 74.8);
    joystick.moveTo(100, 50);
    joystick.moveTo(100, 20);
    // Three moves, at 25.2, 50 and 80 px up, are one sector and make one request.
    EXPECT_EQ(settledCalls(robot), QStringList{kForward});
    // The offset (70, -40) is more sideways than up, so the direction turns right; the next move
    // stays in that sector and sends nothing.
    joystick.moveTo(170, 60); // on to the right side of the ring
    joystick.moveTo(190, 100);
    EXPECT_EQ(settledCalls(robot).size(), 2);
    joystick.release();
    EXPECT_EQ(settledCalls(robot), (QStringList{kForward, QStringLiteral("RunAction [\"turn_right\",1]"), kStop}));
    EXPECT_EQ(joystick.knob(), QPointF(0, 0));
    EXPECT_EQ(joystick.directionIndex(), -1);

    // Back inside the dead zone stops; a drag that stays there sends nothing, also on release.
    robot.reset();
    const qsizetype before = remoteCalls(robot).size();
    joystick.press(100, 100);
    joystick.moveTo(100, 140);
    EXPECT_EQ(settledCalls(robot).size(), before + 1);
    // Only 10 px from the centre: this return sends the stop, so neither the next small move nor
    // the release sends another.
    joystick.moveTo(100, 110);
    joystick.moveTo(110, 105);
    joystick.release();
    // About 14 px out, so this second drag never gets a direction and has nothing to stop.
    joystick.press(110, 110);
    joystick.moveTo(90, 95);
    joystick.release();
    EXPECT_EQ(settledCalls(robot).mid(before),
              (QStringList{QStringLiteral("RunAction [\"back_fast\",1]"), kStop}));
}

TEST_F(DovrelRemotePanelStates, KeysRunOncePerPressAndWStopsOnRelease)
{
    DovrelKeyboardState keyboard;
    keyboard.setCommands(&commands);
    EXPECT_TRUE(keyboard.keyPressed(Qt::Key_W, 0, false));
    EXPECT_EQ(keyboard.pressed(), QStringList{QStringLiteral("W")});
    EXPECT_EQ(settledCalls(robot).size(), 1);
    // Each release is followed at once by a press, and the pair must count as W still being held
    // whether or not it is marked as a repeat. The request count further down shows that no extra
    // walk or stop came of it.
    for (int i = 0; i < 5; ++i) { // X11's repeat pairs, marked as repeats or not
        EXPECT_TRUE(keyboard.keyReleased(Qt::Key_W, 0, i % 2 == 0));
        EXPECT_TRUE(keyboard.keyPressed(Qt::Key_W, 0, i % 2 == 0));
    }
    EXPECT_TRUE(keyboard.keyPressed(Qt::Key_1, 0, false));
    EXPECT_TRUE(keyboard.keyReleased(Qt::Key_1, 0, false));
    // The badge is waited for, not read at once: a release takes effect only after a moment, so
    // that a repeat's press can still cancel it.
    EXPECT_TRUE(spinUntil([&] { return keyboard.pressed() == QStringList{QStringLiteral("W")}; }));
    EXPECT_EQ(settledCalls(robot).size(), 2);
    EXPECT_TRUE(keyboard.keyReleased(Qt::Key_W, 0, false));
    EXPECT_TRUE(spinUntil([&] { return keyboard.pressed().isEmpty(); }));
    EXPECT_FALSE(keyboard.keyPressed(Qt::Key_X, 0, false)) << "unbound keys pass on";
    EXPECT_FALSE(keyboard.keyPressed(Qt::Key_1, Qt::KeypadModifier, false));
    EXPECT_EQ(settledCalls(robot), (QStringList{kWalk, QStringLiteral("RunAction [\"wave\",1]"), kStop}));
}

TEST_F(DovrelRemotePanelStates, AStopIsSentAgainWhenTheWalkItOvertookCompletes)
{
    // Only the next RunAction is slowed, by 1500 ms, which leaves time for the release's stop to
    // get ahead of it.
    ASSERT_TRUE(robot.once(QStringLiteral("RunAction"), QStringLiteral("slow 1500")));
    DovrelKeyboardState keyboard;
    keyboard.setCommands(&commands);
    keyboard.keyPressed(Qt::Key_W, 0, false);
    // W is released only once the robot has the walk request, so the stop overtakes the walk's
    // completion and not its sending.
    ASSERT_TRUE(spinUntil([&] { return remoteCalls(robot) == QStringList{kWalk}; }));
    keyboard.keyReleased(Qt::Key_W, 0, false);
    ASSERT_TRUE(spinUntil([&] { return remoteCalls(robot).size() == 2; }));
    ASSERT_TRUE(spinUntil([&] { return remoteCalls(robot).size() == 3; }, 6000));
    EXPECT_EQ(settledCalls(robot), (QStringList{kWalk, kStop, kStop}))
        << "the release's stop reached the robot first; the walk's end brings it again";
    const QList<QJsonObject> stops = robot.requests(kStop);
    const QJsonObject walk = robot.requests(QStringLiteral("RunAction")).first();
    // The second stop must come at least 1.4 seconds after the walk request, which ties it to the
    // end of the 1500 ms walk and leaves 0.1 seconds of slack.
    EXPECT_GE(stops.at(1).value("at").toDouble() - walk.value("at").toDouble(), 1.4);

    // A walk answered before its release needs no second stop; nor do one-shot groups.
    keyboard.keyPressed(Qt::Key_S, 0, false);
    ASSERT_TRUE(spinUntil([&] { return remoteCalls(robot).size() == 4; }));
    // The request showing at the robot does not mean its answer is back. The pause lets it return,
    // so the later release counts as coming after a completed walk.
    QTest::qWait(300);
    keyboard.keyPressed(Qt::Key_2, 0, false);
    ASSERT_TRUE(spinUntil([&] { return remoteCalls(robot).size() == 5; }));
    QTest::qWait(300);
    keyboard.keyReleased(Qt::Key_S, 0, false);
    keyboard.keyReleased(Qt::Key_2, 0, false);
    // The held S sends 0 as its second argument, where the joystick sends 1 for the same action.
    // Its release brings one stop, that of the one-shot 2 none.
    EXPECT_EQ(settledCalls(robot).mid(3),
              (QStringList{QStringLiteral("RunAction [\"back_fast\",0]"), QStringLiteral("RunAction [\"bow\",1]"), kStop}));
}

TEST_F(DovrelRemotePanelStates, StatesThatGoAwayMidWalkStopOnce)
{
    {
        auto joystick = std::make_unique<DovrelJoystickState>();
        joystick->setCommands(&commands);
        joystick->press(100, 100);
        joystick->moveTo(30, 100);
        // The run has settled before the block ends and destroys the joystick, so the stop sent on
        // destruction cannot overtake it and be sent twice.
        EXPECT_EQ(settledCalls(robot).size(), 1);
    }
    EXPECT_EQ(settledCalls(robot).size(), 2);
    {
        DovrelKeyboardState keyboard;
        keyboard.setCommands(&commands);
        keyboard.keyPressed(Qt::Key_S, 0, false);
        EXPECT_EQ(settledCalls(robot).size(), 3);
        // Sends the stop without a key-up. The late release and the destructor after it must add
        // nothing, which the full list at the end confirms.
        keyboard.releaseAll();
        EXPECT_EQ(settledCalls(robot).size(), 4);
        keyboard.keyReleased(Qt::Key_S, 0, false); // the late key-up: nothing more
    }
    {
        DovrelKeyboardState keyboard; // a one-shot key held when it goes: no stop
        keyboard.setCommands(&commands);
        keyboard.keyPressed(Qt::Key_A, 0, false);
    }
    // Five requests in all: the dragged joystick and the held S have one stop each, and the
    // one-shot A has none.
    EXPECT_EQ(settledCalls(robot), (QStringList{QStringLiteral("RunAction [\"turn_left\",1]"), kStop,
                                                QStringLiteral("RunAction [\"back_fast\",0]"), kStop,
                                                QStringLiteral("RunAction [\"turn_left\",1]")}));
}

} // namespace
