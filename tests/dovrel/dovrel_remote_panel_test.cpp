/*
 * Runs the remote panel in an active window against a scripted robot and compares the requests
 * that reach it with the exact lists expected. The fixture builds robot, controller and scene in
 * that order, and the tests then drag with QTest's mouse events or press keys through xdotool,
 * which go to whichever window has the keyboard. Requests pile up in the robot during a test, so
 * later checks skip what came before with mid() or a remembered count. A request is let settle
 * before the next input wherever a stop could otherwise overtake a walk and change the count.
 */
#include "dovrel_remote_calls.h"
#include "dovrel_rpc_peer.h"

#include "support/coro_test_support.h"
#include "support/quick_scene_driver.h"

#include "dovrel/dovrel_keyboard_state.h"

#include <QProcess>
#include <QWindow>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

// The humanoid's remote-control panel in a window of its own display, counted where the
// robot would see it: dragged with the mouse, and driven by real X key events (xdotool)
// so that X11's key-repeat pairs reach it as they would from a person's keyboard.
namespace {

using namespace dovrel_remote_calls;

// The empty "elsewhere" item gives the focus somewhere to go outside the panel, and the alias lets
// the tests hide the panel or change its mode from C++.
const char *const kRemoteScene = R"(
import QtQuick
import OrvexDeck

Item {
    id: root
    required property DovrelController controller
    property alias panel: panel
    DovrelRemotePanel {
        id: panel
        anchors.fill: parent
        controller: root.controller
        streamUrl: "http://127.0.0.1:9/?action=stream"
    }
    Item {
        objectName: "elsewhere"
    }
}
)";

class DovrelRemotePanelWindow : public ::testing::Test {
public:
    // Each step needs the one before: the controller is made for a started robot, the scene has
    // the controller as a required property, and xdotool's keys reach the panel only once its
    // window is active.
    void SetUp() override
    {
        ASSERT_TRUE(robot.start());
        controller = dovrel_peer::controllerFor(robot);
        ASSERT_TRUE(scene.loadScene(kRemoteScene, QStringLiteral("DovrelRemoteScene.qml"),
                                    {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(controller.get())}},
                                    QSize(1100, 760)));
        panel = scene.root()->property("panel").value<QQuickItem *>();
        ASSERT_TRUE(panel);
        scene.window().requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&scene.window()));
    }
    // The keys are let go first because the X server keeps them down beyond a test that ended
    // early, and the next test would start with them held. The scene goes before dispose(), so no
    // QML is left using a disposed controller.
    void TearDown() override
    {
        for (const char *key : {"w", "s", "1", "Shift_R"})
            runXdotool({QStringLiteral("keyup"), QString::fromLatin1(key)});
        scene.unload();
        controller->dispose();
    }

    // Returns once the page of the mode is on show. A failed ASSERT here ends only this helper;
    // the calling test is marked failed but runs on.
    void chooseMode(const QString &mode)
    {
        scene.tap(QStringLiteral("dovrel-remote-mode-") + mode);
        ASSERT_TRUE(spinUntil([&] { return scene.shown(QStringLiteral("dovrel-remote-") + mode) != nullptr; }));
        scene.settle();
    }
    // An empty list means either that no key is down or that the keyboard page is not on show.
    QStringList pressedBadges() const
    {
        QQuickItem *keys = scene.shown(QStringLiteral("dovrel-remote-keyboard"));
        auto *state = keys ? keys->property("keyboard").value<DovrelKeyboardState *>() : nullptr;
        return state ? state->pressed() : QStringList();
    }
    // A badge that is not on show counts as not filled, so waiting for true also waits for the
    // page.
    bool badgeFilled(const QString &badge) const
    {
        QQuickItem *item = scene.shown(QStringLiteral("dovrel-key-") + badge);
        return item && item->property("pressed").toBool();
    }
    // The joystick's own coordinates have their centre at (100, 100). The result is in scene
    // coordinates, as QTest's mouse calls on the window take them, and is a null point when no
    // joystick is shown.
    QPoint joystickCentre() const
    {
        QQuickItem *joystick = scene.shown(QStringLiteral("dovrel-joystick"));
        return joystick ? joystick->mapToScene(QPointF(100, 100)).toPoint() : QPoint();
    }
    // The key stays down in the X server after xdotool has exited, so X repeats it until
    // releaseKey() is called.
    void holdKey(const QString &key)
    {
        ASSERT_TRUE(runXdotool({QStringLiteral("keydown"), key}));
    }
    void releaseKey(const QString &key)
    {
        ASSERT_TRUE(runXdotool({QStringLiteral("keyup"), key}));
    }

    // Members are destroyed in reverse order: the scene first, then the controller, and the robot
    // last, so neither of them outlives what it talks to.
    FakeDovrelRpc robot;
    std::unique_ptr<DovrelController> controller;
    // The scene's waits go through spinUntil with a limit of 15 seconds.
    QuickSceneDriver scene{[](const std::function<bool()> &condition) { return spinUntil(condition, 15000); }};
    QQuickItem *panel = nullptr;
};

} // namespace

TEST_F(DovrelRemotePanelWindow, MouseModeDragsTheJoystickAndRunsQuickActions)
{
    // No mode is chosen first: the mouse page is the one the panel opens with.
    ASSERT_TRUE(scene.waitShown(QStringLiteral("dovrel-remote-mouse")));
    EXPECT_TRUE(scene.shown(QStringLiteral("dovrel-remote-camera")));
    const QPoint centre = joystickCentre();
    ASSERT_FALSE(centre.isNull());
    QTest::mousePress(&scene.window(), Qt::LeftButton, Qt::NoModifier, centre);
    // One pixel at a time up to 25, just short of the 25.2 at which a direction begins.
    for (int dy = 1; dy <= 25; ++dy)
        QTest::mouseMove(&scene.window(), centre - QPoint(0, dy));
    EXPECT_TRUE(settledCalls(robot).isEmpty()) << "nothing before 25.2 px";
    // From 26 to 90 px in steps of 8, all straight up: nine moves in one sector make one request.
    for (int dy = 26; dy <= 90; dy += 8)
        QTest::mouseMove(&scene.window(), centre - QPoint(0, dy));
    EXPECT_EQ(settledCalls(robot), QStringList{kForward});
    // At (40, -60) the pointer is still more up than sideways, so the direction stays forward. At
    // (90, -10) it is more to the right, and that move alone sends the second request.
    QTest::mouseMove(&scene.window(), centre + QPoint(40, -60));
    QTest::mouseMove(&scene.window(), centre + QPoint(90, -10));
    EXPECT_EQ(settledCalls(robot).size(), 2) << "a run the release's stop overtakes brings a second stop";
    QQuickItem *knob = scene.shown(QStringLiteral("dovrel-joystick-knob"));
    ASSERT_TRUE(knob);
    // Adding 37 turns the knob's corner into its centre, and 100 is the joystick's centre. The
    // pointer is about 90.6 px out, so the knob must have been held back at 63.
    EXPECT_NEAR(std::hypot(knob->x() + 37 - 100, knob->y() + 37 - 100), 63, 0.5) << "the knob stops at 63 px";
    QTest::mouseRelease(&scene.window(), Qt::LeftButton, Qt::NoModifier, centre + QPoint(90, -10));
    EXPECT_EQ(settledCalls(robot), (QStringList{kForward, QStringLiteral("RunAction [\"turn_right\",1]"), kStop}));

    scene.tap(QStringLiteral("dovrel-remote-quick-left_move_fast"));
    // The first action has to arrive before the second is tapped, or the two could reach the robot
    // in either order.
    ASSERT_TRUE(spinUntil([&] { return remoteCalls(robot).size() == 4; }));
    scene.tap(QStringLiteral("dovrel-remote-quick-stand_up"));
    EXPECT_EQ(settledCalls(robot).mid(3), (QStringList{QStringLiteral("RunAction [\"left_move_fast\",1]"),
                                                       QStringLiteral("StandUp")}));
}

TEST_F(DovrelRemotePanelWindow, KeyboardModeWithRealKeys)
{
    chooseMode(QStringLiteral("keyboard"));
    // Keys sent before the page has the focus would be lost, and the counts below would be short.
    ASSERT_TRUE(spinUntil([&] { return scene.shown(QStringLiteral("dovrel-remote-keyboard"))->hasActiveFocus(); }))
        << "the keyboard page takes the keys when shown";

    // W held long enough for X to repeat it, with 1 pressed on the way.
    holdKey(QStringLiteral("w"));
    ASSERT_TRUE(spinUntil([&] { return badgeFilled(QStringLiteral("W")); }));
    // Long enough for X's repeat to start, so that W's release and press pairs are under way when
    // 1 goes down.
    QTest::qWait(900);
    holdKey(QStringLiteral("1"));
    ASSERT_TRUE(spinUntil([&] { return remoteCalls(robot).size() == 2; }));
    releaseKey(QStringLiteral("1"));
    // Time for the release of 1 and more of W's repeats to arrive; none of them may clear W's
    // badge.
    QTest::qWait(300);
    EXPECT_TRUE(badgeFilled(QStringLiteral("W")));
    releaseKey(QStringLiteral("w"));
    ASSERT_TRUE(spinUntil([&] { return !badgeFilled(QStringLiteral("W")); }));
    // A single walk and a single stop, however many repeats came between, and the wave has no stop
    // of its own.
    EXPECT_EQ(settledCalls(robot), (QStringList{kWalk, QStringLiteral("RunAction [\"wave\",1]"), kStop}));

    // Right Shift is Shift; X and a keypad digit are not the panel's.
    holdKey(QStringLiteral("Shift_R"));
    ASSERT_TRUE(spinUntil([&] { return badgeFilled(QStringLiteral("Shift")); }));
    releaseKey(QStringLiteral("Shift_R"));
    ASSERT_TRUE(runXdotool({QStringLiteral("key"), QStringLiteral("x"), QStringLiteral("KP_1")}));
    // The first three requests belong to the part above. Shift adds one and its release none, and
    // neither x nor the keypad digit adds anything.
    EXPECT_EQ(settledCalls(robot).mid(3), QStringList{QStringLiteral("RunAction [\"stand_slow\",1]")});
    EXPECT_TRUE(pressedBadges().isEmpty());
}

TEST_F(DovrelRemotePanelWindow, GamepadModeAndAHiddenPanelTakeNoKeys)
{
    chooseMode(QStringLiteral("gamepad"));
    ASSERT_TRUE(runXdotool({QStringLiteral("key"), QStringLiteral("w"), QStringLiteral("1"), QStringLiteral("space")}));
    EXPECT_TRUE(settledCalls(robot).isEmpty());
    for (QQuickItem *badge : itemsNamed(scene.root(), QStringLiteral("dovrel-key")))
        EXPECT_FALSE(badge->property("pressed").toBool());

    // Kept but hidden in keyboard mode: deaf.
    chooseMode(QStringLiteral("keyboard"));
    panel->setVisible(false);
    ASSERT_TRUE(runXdotool({QStringLiteral("key"), QStringLiteral("w"), QStringLiteral("s"), QStringLiteral("2")}));
    EXPECT_TRUE(settledCalls(robot).isEmpty());

    // Shown again, the keys are its own again.
    panel->setVisible(true);
    ASSERT_TRUE(runXdotool({QStringLiteral("key"), QStringLiteral("2")}));
    // The whole list is compared, so this also shows that none of the keys pressed earlier was
    // kept and sent late.
    EXPECT_EQ(settledCalls(robot), QStringList{QStringLiteral("RunAction [\"bow\",1]")});
}

TEST_F(DovrelRemotePanelWindow, LeavingWhileWalkingStopsOnce)
{
    // Each way a held W's key-up can be lost: one stop, and the late key-up adds nothing.
    const struct {
        const char *name;
        // Takes the walk away from the panel while W is still down.
        std::function<void(DovrelRemotePanelWindow &)> leave;
        // Undoes what leave did, so that the next case finds the panel shown and its window
        // active.
        std::function<void(DovrelRemotePanelWindow &)> back;
    } cases[] = {
        {"mouse mode chosen", [](DovrelRemotePanelWindow &t) { t.chooseMode(QStringLiteral("mouse")); },
         [](DovrelRemotePanelWindow &) {}},
        {"panel hidden", [](DovrelRemotePanelWindow &t) { t.panel->setVisible(false); },
         [](DovrelRemotePanelWindow &t) { t.panel->setVisible(true); }},
        {"focus elsewhere",
         [](DovrelRemotePanelWindow &t) { findItem(t.scene.root(), QStringLiteral("elsewhere"))->forceActiveFocus(); },
         [](DovrelRemotePanelWindow &) {}},
        {"window deactivated",
         [](DovrelRemotePanelWindow &t) {
             // A second window takes the activation away. It is only closed below and lives until
             // the scene's window is destroyed, which deletes it.
             auto *other = new QWindow;
             other->resize(200, 200);
             other->show();
             other->requestActivate();
             ASSERT_TRUE(spinUntil([&] { return !t.scene.window().isActive(); }));
             QObject::connect(&t.scene.window(), &QObject::destroyed, other, &QObject::deleteLater);
             // The key goes up while the other window is active, so the panel never gets this
             // key-up. The loop's own release afterwards finds the key already up.
             t.releaseKey(QStringLiteral("w"));
             other->close();
         },
         [](DovrelRemotePanelWindow &t) {
             t.scene.window().requestActivate();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&t.scene.window()));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        robot.reset();
        // Counted after reset(), so the comparisons hold whether or not earlier requests are still
        // listed.
        const qsizetype before = remoteCalls(robot).size();
        chooseMode(QStringLiteral("keyboard"));
        QQuickItem *keys = scene.shown(QStringLiteral("dovrel-remote-keyboard"));
        ASSERT_TRUE(keys);
        // The mode may already be keyboard, as after the case that moved the focus elsewhere, so
        // the focus is asked for outright.
        keys->forceActiveFocus();
        holdKey(QStringLiteral("w"));
        // The walk must be settled before leaving. A stop that overtook it would be sent again
        // when the walk completes, and the list below would hold two stops.
        EXPECT_EQ(settledCalls(robot).size(), before + 1) << "the walk has started on the robot";
        c.leave(*this);
        releaseKey(QStringLiteral("w"));
        // The stop comes from the leaving itself; the key-up just before adds no second one.
        EXPECT_EQ(settledCalls(robot).mid(before), (QStringList{kWalk, kStop}));
        c.back(*this);
    }

    // The joystick dragged forward when its mode is left, or its panel hidden.
    for (const bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "joystick hidden" : "joystick's mode left");
        chooseMode(QStringLiteral("mouse"));
        const qsizetype before = remoteCalls(robot).size();
        const QPoint centre = joystickCentre();
        QTest::mousePress(&scene.window(), Qt::LeftButton, Qt::NoModifier, centre);
        // 50 px up is past the dead zone, so this one move starts the forward run.
        QTest::mouseMove(&scene.window(), centre - QPoint(0, 50));
        EXPECT_EQ(settledCalls(robot).size(), before + 1);
        // The pointer is still down on the joystick: the mode changes as a key would change it.
        if (hide)
            panel->setVisible(false);
        else
            panel->setProperty("mode", 2);
        // The run was already stopped when the joystick went away, so letting the button go must
        // send nothing.
        QTest::mouseRelease(&scene.window(), Qt::LeftButton, Qt::NoModifier, centre - QPoint(0, 50));
        EXPECT_EQ(settledCalls(robot).mid(before), (QStringList{kForward, kStop}));
        panel->setVisible(true);
    }
}
