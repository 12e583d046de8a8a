/*
 * Checks how stick positions and keys become velocity commands, first as plain calls on the
 * mapping functions and then through the loaded QML panel. In the panel tests a key event sent to
 * the window reaches the focused panel, moves the drive state's stick and comes out as a publish
 * frame at the peer, which the fixture turns back into numbers. The cases rely on earlier frames
 * staying in the peer's list: they note a count before an action and compare with it afterwards.
 * Most counts are read only once they have settled, because a held key keeps sending on a timer.
 */
#include "fixtures/rosbridge/fake_rosbridge.h"
#include "support/coro_test_support.h"
#include "support/quick_item_search.h"

#include "halvek/halvek_bridge.h"
#include "halvek/halvek_controller.h"
#include "halvek/halvek_drive.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

// The drive panel: the stick's mapping as tables, then the real panel in a window over a
// controller connected to the scripted rosbridge peer, driven by key events. Every
// command is counted where the car would see it.
namespace {

// Stick y grows downwards, as on the screen, so pushing up (y = -1) is forward and positive. Right
// is negative both as a turn and as a strafe, so stick x changes sign on its way into the command.
// The two axes scale on their own: (0.5, 0.5) gives -0.5 * 0.35 = -0.175 forward and -0.5 * 1.2 =
// -0.6 turn, and a full diagonal keeps full speed on both.
TEST(HalvekDriveStateMapping, StickToCommand)
{
    const struct {
        QPointF stick;
        bool strafing;
        HalvekTwist twist;
    } cases[] = {
        {{0, -1}, false, {0.35, 0, 0}},
        {{0, 1}, false, {-0.35, 0, 0}},
        {{1, 0}, false, {0, 0, -1.2}},
        {{-1, 0}, false, {0, 0, 1.2}},
        {{1, 0}, true, {0, -0.35, 0}},
        {{-1, 0}, true, {0, 0.35, 0}},
        {{1, -1}, false, {0.35, 0, -1.2}},
        {{1, -1}, true, {0.35, -0.35, 0}},
        {{0.5, 0.5}, false, {-0.175, 0, -0.6}},
    };
    for (const auto &c : cases) {
        const HalvekTwist twist = HalvekDrive::command(c.stick, c.strafing);
        EXPECT_NEAR(twist.linearX, c.twist.linearX, 1e-9) << c.stick.x() << "," << c.stick.y() << " " << c.strafing;
        EXPECT_NEAR(twist.linearY, c.twist.linearY, 1e-9) << c.stick.x() << "," << c.stick.y() << " " << c.strafing;
        EXPECT_NEAR(twist.angularZ, c.twist.angularZ, 1e-9) << c.stick.x() << "," << c.stick.y() << " " << c.strafing;
    }
}

// The rows place the pad's centre at (66, 66) with 44 units of travel: a pointer at x = 88 is 22
// units out and gives 0.5. Beyond the travel the direction is kept and the length cut to 1, so
// (-300, -300), equally far out on both axes, gives about -0.707 on each.
TEST(HalvekDriveStateMapping, JoystickStaysInsideTheUnitCircle)
{
    const struct {
        QPointF pointer;
        QPointF stick;
    } cases[] = {
        {{66, 66}, {0, 0}},
        {{66, 22}, {0, -1}},
        {{88, 66}, {0.5, 0}},
        {{200, 66}, {1, 0}},       // far past the pad's edge: length 1
        {{-300, -300}, {-std::sqrt(0.5), -std::sqrt(0.5)}},
    };
    for (const auto &c : cases) {
        const QPointF stick = HalvekDrive::joystickStick(c.pointer);
        EXPECT_NEAR(stick.x(), c.stick.x(), 1e-3) << c.pointer.x() << "," << c.pointer.y();
        EXPECT_NEAR(stick.y(), c.stick.y(), 1e-3) << c.pointer.x() << "," << c.pointer.y();
    }
    // Key offsets use the same y-down axes as the stick. Q has no mapping and gives an empty
    // result, which is not the same as a zero offset.
    EXPECT_EQ(HalvekDrive::keyOffset(Qt::Key_Up), QPointF(0, -1));
    EXPECT_EQ(HalvekDrive::keyOffset(Qt::Key_D), QPointF(1, 0));
    EXPECT_FALSE(HalvekDrive::keyOffset(Qt::Key_Q));
}

// The alias lets the test reach the panel as a property of the root item. The second item has no
// other use than to take the focus away from the panel.
const char *const kPanelScene = R"(
import QtQuick
import OrvexDeck

Item {
    width: 1000
    height: 700
    property alias panel: panel
    HalvekDrivePanel {
        id: panel
        anchors.fill: parent
        controller: testController
    }
    Item {
        objectName: "elsewhere"
        focus: false
    }
}
)";

struct Twist {
    double x = 0, y = 0, z = 0;
};

class HalvekDrivePanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The peer has to listen first, because the bridge is built with its port.
        ASSERT_TRUE(peer.start());
        controller = std::make_unique<HalvekController>(new HalvekBridge(QStringLiteral("127.0.0.1"), peer.port()),
                                                        nullptr, QStringLiteral("/home/nobody"));
        ASSERT_TRUE(spinUntil([&] { return controller->connected() && !controller->loading(); }));
        engine.addImportPath(QStringLiteral("qrc:/"));
        // The scene's controller binding looks this name up while the component is created, so it
        // must be set before create().
        engine.rootContext()->setContextProperty(QStringLiteral("testController"), controller.get());
        QQmlComponent component(&engine);
        component.setData(kPanelScene, QUrl(QStringLiteral("qrc:/tests/HalvekDriveScene.qml")));
        scene.reset(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(scene) << component.errorString().toStdString();
        // This sets only the visual parent; the unique_ptr still owns the scene.
        scene->setParentItem(window.contentItem());
        window.resize(1000, 700);
        window.show();
        window.requestActivate();
        // An item can hold active focus only in an active window, and key events sent to the
        // window go to that item. Without this wait the first key press could be lost.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        panel = scene->property("panel").value<QQuickItem *>();
        ASSERT_TRUE(spinUntil([&] { return panel->hasActiveFocus(); })) << "the shown panel takes the keys";
        state = panel->property("driveState").value<HalvekDriveState *>();
        ASSERT_TRUE(state);
    }
    void TearDown() override
    {
        // The scene goes first, so that no QML binding is left looking at a disposed controller.
        // The controller can still be null here, since TearDown also runs after a failed assertion
        // in SetUp.
        scene.reset();
        if (controller)
            controller->dispose();
    }

    // The velocity commands the car has received so far.
    QList<Twist> twists() const
    {
        // Each publish frame counts, whatever its topic; other operations are skipped. A missing
        // field reads as 0, so a publish without any velocity in it would count as a stop.
        QList<Twist> list;
        for (const QString &frame : peer.frames()) {
            const QJsonObject request = QJsonDocument::fromJson(frame.toUtf8()).object();
            if (request.value("op").toString() != "publish")
                continue;
            const QJsonObject message = request.value("msg").toObject();
            list << Twist{message["linear"].toObject()["x"].toDouble(), message["linear"].toObject()["y"].toDouble(),
                          message["angular"].toObject()["z"].toDouble()};
        }
        return list;
    }
    static bool isStop(const Twist &t) { return t.x == 0 && t.y == 0 && t.z == 0; }
    int stops() const
    {
        int n = 0;
        for (const Twist &t : twists())
            n += isStop(t) ? 1 : 0;
        return n;
    }
    // sendEvent delivers before it returns, so the stick can be checked on the very next line, and
    // the event may live on the stack. The text is left empty: the panel has only the key code to
    // go by.
    void key(QEvent::Type type, Qt::Key key, bool autoRepeat = false)
    {
        QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
        QCoreApplication::sendEvent(&window, &event);
    }
    // Waits until the count has been still for a few command periods, and gives it.
    int settledCount()
    {
        // Starting from -1 forces at least one round, so a call takes 400 ms or more, longer than
        // three 120 ms ticks. It can't return while a held key keeps sending, so call it only when
        // commands are expected to stop.
        int last = -1;
        while (last != twists().size()) {
            last = int(twists().size());
            QTest::qWait(400);
        }
        return last;
    }

    FakeRosbridge peer;
    std::unique_ptr<HalvekController> controller;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> scene;
    QQuickItem *panel = nullptr;
    HalvekDriveState *state = nullptr;
};

} // namespace

TEST_F(HalvekDrivePanelTest, HoldingWDrivesAtOnceAndEveryTickAndReleasingStopsOnce)
{
    // The baseline is settled, so that a command still on its way is not taken for the one the key
    // press sends.
    const int before = settledCount();
    key(QEvent::KeyPress, Qt::Key_W);
    ASSERT_TRUE(spinUntil([&] { return twists().size() == before + 1; }, 2000)) << "a command at once";
    EXPECT_DOUBLE_EQ(twists().last().x, 0.35);
    EXPECT_EQ(state->property("stateText").toString(), QStringLiteral("行驶中"));
    // X11 repeats a held key as release + press pairs marked as repeats: they change nothing.
    for (int i = 0; i < 5; ++i) {
        key(QEvent::KeyRelease, Qt::Key_W, true);
        key(QEvent::KeyPress, Qt::Key_W, true);
    }
    // 650 ms holds five 120 ms ticks, which with the command sent at once makes about six. The
    // bounds of 5 and 8 leave room for timer jitter, yet would catch repeats that each sent a
    // command of their own: five pairs would go well past 8.
    QTest::qWait(650);
    const QList<Twist> held = twists().mid(before);
    EXPECT_GE(held.size(), 5) << "and then every 120 ms";
    EXPECT_LE(held.size(), 8);
    for (const Twist &t : held) {
        EXPECT_DOUBLE_EQ(t.x, 0.35);
        EXPECT_DOUBLE_EQ(t.y, 0);
        EXPECT_DOUBLE_EQ(t.z, 0);
    }

    // This release is not marked as a repeat, so it is the one that counts. No events are
    // processed between the snapshot in held and this line, which is what makes the exact count
    // below possible.
    key(QEvent::KeyRelease, Qt::Key_W);
    const int released = settledCount();
    EXPECT_TRUE(isStop(twists().last()));
    EXPECT_EQ(released, before + held.size() + 1) << "one stop, no tick after it";
    EXPECT_EQ(state->property("stateText").toString(), QStringLiteral("待命"));
}

TEST_F(HalvekDrivePanelTest, KeysAddUpAndStrafeModeRemapsTheSidewaysAxis)
{
    key(QEvent::KeyPress, Qt::Key_W);
    key(QEvent::KeyPress, Qt::Key_D);
    EXPECT_EQ(state->stick(), QPointF(1, -1)) << "not scaled back into the circle";
    // W alone may already have sent a command with no turn in it, so the wait is for the first one
    // that carries D as well.
    ASSERT_TRUE(spinUntil([&] { return !twists().isEmpty() && twists().last().z != 0; }));
    EXPECT_DOUBLE_EQ(twists().last().x, 0.35);
    EXPECT_DOUBLE_EQ(twists().last().z, -1.2);
    EXPECT_EQ(state->property("valuesText").toString(), QStringLiteral("前进 0.35 m/s    转向 -1.20 rad/s"));

    const int before = int(twists().size());
    state->setStrafeMode(true); // an unknown machine may strafe
    ASSERT_TRUE(spinUntil([&] { return twists().size() > before; }));
    EXPECT_DOUBLE_EQ(twists().at(before).y, -0.35) << "re-sent at once with the new mapping";
    EXPECT_DOUBLE_EQ(twists().at(before).z, 0);
    EXPECT_EQ(state->property("valuesText").toString(), QStringLiteral("前进 0.35 m/s    横移 -0.35 m/s"));

    // With W, D and S down the sum is (0, -1) + (1, 0) + (0, 1) = (1, 0), leaving only the
    // sideways part.
    key(QEvent::KeyPress, Qt::Key_S);
    EXPECT_EQ(state->stick(), QPointF(1, 0)) << "W and S cancel out";
    key(QEvent::KeyRelease, Qt::Key_D);
    EXPECT_EQ(state->stick(), QPointF(0, 0));
    // W and S are still held here: the stop comes from their sum being zero, not from the keys
    // being up.
    settledCount();
    EXPECT_TRUE(isStop(twists().last()));
    key(QEvent::KeyRelease, Qt::Key_W);
    key(QEvent::KeyRelease, Qt::Key_S);
}

TEST_F(HalvekDrivePanelTest, FocusLossAndHidingReleaseTheKeysWithOneStop)
{
    // Focus leaves while W is held: its key-up will never come here.
    key(QEvent::KeyPress, Qt::Key_W);
    ASSERT_TRUE(spinUntil([&] { return !twists().isEmpty(); }));
    findItem(scene.get(), QStringLiteral("elsewhere"))->forceActiveFocus();
    int count = settledCount();
    EXPECT_TRUE(isStop(twists().last()));
    EXPECT_EQ(stops(), 1);
    EXPECT_EQ(state->stick(), QPointF(0, 0));
    key(QEvent::KeyRelease, Qt::Key_W); // the late key-up changes nothing
    EXPECT_EQ(settledCount(), count);

    // Hidden while W is held: one stop, nothing after.
    panel->forceActiveFocus();
    key(QEvent::KeyPress, Qt::Key_W);
    // The last command so far is the stop from the focus loss, so this waits until the new press
    // is driving. Otherwise the hide could come before there was any motion to stop.
    ASSERT_TRUE(spinUntil([&] { return !isStop(twists().last()); }));
    panel->setVisible(false);
    count = settledCount();
    EXPECT_TRUE(isStop(twists().last()));
    EXPECT_EQ(stops(), 2) << "the hide's one stop, not one for the focus it took too";

    // Shown again, and hidden with the stick centred: still one stop.
    panel->setVisible(true);
    ASSERT_TRUE(spinUntil([&] { return panel->hasActiveFocus(); }));
    panel->setVisible(false);
    // The exact difference of one also shows that being shown again and taking the focus back
    // sends nothing.
    EXPECT_EQ(settledCount(), count + 1);
    EXPECT_EQ(stops(), 3);
}
