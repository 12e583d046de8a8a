// The phone workspace's controls section in a phone-sized window over controllers on the
// scripted arm gateway and humanoid server: which controls a device gets, the arm's card,
// readouts, sliders and scene reset, and the humanoid's actions and vision functions as
// the robot receives them, in both looks.
#include "mobile/mobile_controls_scene.h"
#include "mobile/product_controls/mobile_brevian_control.h"

#include "support/coro_test_support.h"
#include "support/quick_scene_driver.h"

#include <QJSValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointingDevice>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

namespace {

using namespace mobile_controls;
using dovrel_peer::paramsOf;

double monotonicSeconds()
{
    // The monotonic clock does not jump when the system time is set, and processes on one machine
    // share it, so these times can be subtracted from a peer's stamps. For example, 12 s and
    // 500000000 ns give 12.5.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now); // the scripted peers stamp requests on this clock
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

QJsonObject bodyOf(const QJsonObject &request)
{
    // The recorded request keeps its body as text, which is parsed here. A body that is not a JSON
    // object gives an empty object, so a comparison fails instead of crashing. Characters outside
    // Latin-1 would be lost in the conversion, so use it for plain bodies such as the arm's
    // commands.
    return QJsonDocument::fromJson(request.value(QStringLiteral("body")).toString().toLatin1()).object();
}

// Each test runs twice, the parameter being true for the iOS look. A test starts only the peers it
// needs, builds controllers on them and loads the section through load(). The helpers then read
// the view by object name, while the peers' records show what was really sent.
class MobileProductControls : public ::testing::TestWithParam<bool> {
protected:
    bool isIOS() const { return GetParam(); }

    // Either pointer may be null for a product without that device. The parameters hide the
    // members of the same names, so a test can leave out a controller that exists.
    bool load(BrevianController *arm, DovrelController *humanoid)
    {
        return loadControlsScene(scene, isIOS(), arm, humanoid);
    }
    // The view goes first because its items still read the controllers. The controllers are
    // disposed next, while the peers they talk to are still alive, as those are destroyed later
    // with the fixture.
    void TearDown() override
    {
        scene.unload();
        if (arm)
            arm->dispose();
        if (humanoid)
            humanoid->dispose();
    }

    // Several texts are joined with a bar, so an unexpected extra one turns "500" into something
    // like "500|x" and fails the comparison. An item that is not shown gives an empty string.
    QString text(const QString &key) const
    {
        const QStringList texts = scene.texts(key);
        return texts.isEmpty() ? QString() : texts.join(u'|');
    }
    QString readout(const QString &row) const { return text(QStringLiteral("mobile-controls-readout-") + row); }
    // Looked up on each call, so a rebuilt card is found again. It is null while no card is shown,
    // so the title, body and error helpers may be used only after waiting for it.
    QQuickItem *statusCard() const { return scene.shown(QStringLiteral("mobile-controls-arm-status")); }
    QString statusTitle() const { return statusCard()->property("title").toString(); }
    QString statusBody() const { return statusCard()->property("body").toString(); }
    bool statusError() const { return statusCard()->property("error").toBool(); }
    QQuickItem *row(const QString &key) const { return scene.shown(key); }
    // The rows of a list in order, by their key's prefix.
    QStringList rowTitles(const QString &list, const QString &prefix) const
    {
        // A list that is not shown gives no titles, since itemsUnder accepts null. The prefix test
        // leaves out captions and the inner items of the rows.
        QStringList titles;
        for (QQuickItem *item : itemsUnder(scene.shown(list)))
            if (item->objectName().startsWith(prefix))
                titles << item->property("title").toString();
        return titles;
    }
    static QList<QQuickItem *> itemsUnder(QQuickItem *root)
    {
        // Walks depth first with each parent ahead of its children, so A with child A1, followed
        // by B, gives A, A1, B. This keeps rows in list order. The root itself is not included,
        // and hidden items are.
        QList<QQuickItem *> found;
        if (!root)
            return found;
        for (QQuickItem *child : root->childItems()) {
            found << child;
            found << itemsUnder(child);
        }
        return found;
    }
    // Scrolls the column until the item is on the page, then taps it.
    void tapOnPage(const QString &key, const QString &flickable)
    {
        QQuickItem *target = scene.shown(key);
        // A fatal assertion only leaves this helper, not the test that called it, so after a
        // missing target the test goes on to its next check.
        ASSERT_TRUE(target) << key.toStdString();
        QQuickItem *column = scene.shown(flickable);
        // Measured against the moving content and not the window, so the value does not depend on
        // how far the column is already scrolled.
        const qreal y = target->mapToItem(column->property("contentItem").value<QQuickItem *>(), QPointF(0, 0)).y();
        // Content shorter than the column would give a negative limit. Raising it to 0 also keeps
        // the lower bound of the clamp from exceeding the upper one.
        const qreal maxY = std::max<qreal>(0, column->property("contentHeight").toReal() - column->height());
        // Puts the item a third of the way down where the ends allow it. With y = 900, a column of
        // 600 and content of 1200, 900 - 200 = 700 is cut to the limit of 600.
        column->setProperty("contentY", std::clamp<qreal>(y - column->height() / 3, 0, maxY));
        // Lets the scroll take effect before the tap, which depends on where the item is now.
        QCoreApplication::processEvents();
        scene.tap(key);
    }

    // Members are destroyed in reverse order: the scene, then the controllers, then the peers.
    // Keep this order, so that nothing outlives what it talks to.
    FakeBrevianGateway gateway;
    FakeDovrelRpc server;
    std::unique_ptr<BrevianController> arm;
    std::unique_ptr<DovrelController> humanoid;
    // The driver is handed the suite's own wait, so waiting for the view also runs the event loop
    // that the controllers and their replies need.
    QuickSceneDriver scene{[](const std::function<bool()> &condition) { return spinUntil(condition); }};
};

TEST_P(MobileProductControls, TheArmWinsOverTheHumanoidAndAProductWithNeitherGetsOneLine)
{
    ASSERT_TRUE(gateway.start());
    ASSERT_TRUE(server.start());
    arm = controllerFor(gateway);
    humanoid = controllerFor(server);

    // Both controllers are given, so this shows which one takes precedence and not merely that the
    // arm's section works.
    ASSERT_TRUE(load(arm.get(), humanoid.get()));
    EXPECT_TRUE(scene.waitShown(QStringLiteral("mobile-controls-arm")));
    EXPECT_EQ(scene.shown(QStringLiteral("mobile-controls-humanoid")), nullptr);
    EXPECT_EQ(scene.texts(QStringLiteral("mobile-controls-arm")).mid(0, 2),
              (QStringList{"控制", "拖动滑块调整关节和夹爪。开始移动前请确认周围没有障碍物。"}));
    scene.unload();

    ASSERT_TRUE(load(nullptr, humanoid.get()));
    EXPECT_TRUE(scene.waitShown(QStringLiteral("mobile-controls-humanoid")));
    EXPECT_EQ(scene.texts(QStringLiteral("mobile-controls-humanoid")).mid(0, 2),
              (QStringList{"功能", "在手机上启动常用动作或视觉功能。一次只运行一个机器人功能。"}));
    scene.unload();

    ASSERT_TRUE(load(nullptr, nullptr));
    EXPECT_EQ(text(QStringLiteral("mobile-controls-unavailable")), QStringLiteral("当前产品的手机控制页面尚未开放。"));
    EXPECT_EQ(scene.shown(QStringLiteral("mobile-controls-arm")), nullptr);
    EXPECT_EQ(scene.shown(QStringLiteral("mobile-controls-humanoid")), nullptr);
    EXPECT_TRUE(server.methods().isEmpty()) << "showing the controls sends nothing to the humanoid";
}

TEST_P(MobileProductControls, TheArmCardWaitsForTheFirstPollThenShowsAnglesAndKeptFailures)
{
    ASSERT_TRUE(gateway.start());
    // The state request is left unanswered, which holds the card in its state before the first
    // answer for as long as the checks take.
    ASSERT_TRUE(gateway.hang(QStringLiteral("/state")));
    arm = controllerFor(gateway);
    ASSERT_TRUE(load(arm.get(), nullptr));
    ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-controls-arm-status")));

    // Before any answer: waiting, the accent icon, the standing line, pulses alone.
    EXPECT_EQ(statusTitle(), QStringLiteral("正在等待机械臂响应"));
    EXPECT_EQ(statusBody(), QStringLiteral("控制指令会通过当前设备连接发送。"));
    EXPECT_FALSE(statusError());
    // Without a polled angle the readout is the pulse alone, 500 for a joint and 200 for the
    // gripper.
    for (const char *joint : {"joint1", "joint2", "joint3", "joint4", "joint5"})
        EXPECT_EQ(readout(QString::fromLatin1(joint)), QStringLiteral("500")) << joint;
    EXPECT_EQ(readout(QStringLiteral("gripper")), QStringLiteral("200"));
    QStringList labels;
    // A row holds its readout as well as its label, and value(0) takes the label, which comes
    // first.
    for (const char *key : {"joint1", "joint2", "joint3", "joint4", "joint5", "gripper"})
        labels << scene.texts(QStringLiteral("mobile-controls-row-") + QString::fromLatin1(key)).value(0);
    EXPECT_EQ(labels, (QStringList{"底座旋转", "大臂", "小臂", "腕部俯仰", "腕部旋转", "夹爪"}));

    // The arm answers: connected, and each joint's polled angle beside its pulse.
    ASSERT_TRUE(gateway.reset());
    // The gateway reports radians and the card shows degrees: 0.6545 gives 37.5, -0.5 gives -28.6
    // and 3.14159265 gives 180.0.
    ASSERT_TRUE(gateway.answer(QStringLiteral("/state"), 200, armStateBody({0.6545, 0, -0.5, 1, 3.14159265})));
    ASSERT_TRUE(spinUntil([&] { return statusTitle() == QStringLiteral("机械臂已连接"); }));
    // The pulse comes from the controller's own setting and the angle from the poll, so 512
    // appears beside 37.5° although the scripted angle was not worked out from that pulse.
    arm->setJoint(BrevianJoint::joint1, 512);
    ASSERT_TRUE(spinUntil([&] { return readout(QStringLiteral("joint1")) == QStringLiteral("512 · 37.5°"); }))
        << readout(QStringLiteral("joint1")).toStdString();
    EXPECT_EQ(readout(QStringLiteral("joint2")), QStringLiteral("500 · 0.0°"));
    EXPECT_EQ(readout(QStringLiteral("joint3")), QStringLiteral("500 · -28.6°"));
    EXPECT_EQ(readout(QStringLiteral("joint5")), QStringLiteral("500 · 180.0°"));
    EXPECT_EQ(readout(QStringLiteral("gripper")), QStringLiteral("200")) << "the gripper never shows an angle";
    EXPECT_FALSE(statusError());

    // A failed move while connected (no poll comes to clear it): the message with the
    // accent icon.
    ASSERT_TRUE(gateway.hang(QStringLiteral("/state")));
    // The reply has status 200 and reports the failure in its body, so the controller has to look
    // at "ok" and not just at the status. The poll left hanging just before keeps a later success
    // from clearing the message.
    ASSERT_TRUE(gateway.answer(QStringLiteral("/command"), 200, QStringLiteral(R"({"ok":false,"error":"out of range"})")));
    arm->setGripper(300);
    ASSERT_TRUE(spinUntil([&] { return statusBody() == QStringLiteral("机械臂操作失败。out of range"); }))
        << statusBody().toStdString();
    EXPECT_EQ(statusTitle(), QStringLiteral("机械臂已连接"));
    // The red icon belongs to a lost connection. A refused move while connected changes the text
    // only.
    EXPECT_FALSE(statusError());
    EXPECT_EQ(readout(QStringLiteral("gripper")), QStringLiteral("300")) << "a failed move leaves the slider";

    // The polls fail: waiting again, now with the red icon and the gateway's message.
    ASSERT_TRUE(gateway.reset());
    ASSERT_TRUE(gateway.answer(QStringLiteral("/state"), 500, QStringLiteral("{}")));
    // First the controller notices the lost connection, then the view is given time to show it.
    // The two waits tell a controller failure from a view failure.
    ASSERT_TRUE(spinUntil([&] { return !arm->connected(); }));
    ASSERT_TRUE(spinUntil([&] { return statusError(); }));
    EXPECT_EQ(statusTitle(), QStringLiteral("正在等待机械臂响应"));
    EXPECT_EQ(statusBody(), QStringLiteral("机械臂服务出错，请稍后重试。"));
}

TEST_P(MobileProductControls, AFirstPollThatFailsTurnsTheIconRed)
{
    ASSERT_TRUE(gateway.start());
    ASSERT_TRUE(gateway.answer(QStringLiteral("/state"), 503, QStringLiteral("{}")));
    arm = controllerFor(gateway);
    ASSERT_TRUE(load(arm.get(), nullptr));
    ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-controls-arm-status")));
    // No poll has ever succeeded here, so the title is the same as before any answer. The icon and
    // the message are what tell a failing arm from one that has not answered yet.
    ASSERT_TRUE(spinUntil([&] { return statusError(); }));
    EXPECT_EQ(statusTitle(), QStringLiteral("正在等待机械臂响应"));
    EXPECT_EQ(statusBody(), QStringLiteral("机械臂服务出错，请稍后重试。"));
    EXPECT_EQ(readout(QStringLiteral("joint1")), QStringLiteral("500"));
}

TEST_P(MobileProductControls, ATwoSecondDragSendsOneMoveOnceTheFingerRestsAndPollsNeverMoveTheSliders)
{
    ASSERT_TRUE(gateway.start());
    arm = controllerFor(gateway);
    ASSERT_TRUE(load(arm.get(), nullptr));
    // The first poll has to be over before the drag, so that connecting does not change the
    // readout in the middle of it.
    ASSERT_TRUE(spinUntil([&] { return arm->connected(); }));
    QQuickItem *slider = scene.shown(QStringLiteral("mobile-controls-slider-joint2"));
    ASSERT_TRUE(slider);

    // 120 touch moves over two seconds, from the left end towards the right.
    QPointingDevice *touch = QTest::createTouchDevice();
    // Starts 14 in from the left edge, and the span leaves 14 at the right edge too. Three
    // quarters of that travel should then give about 750 on a slider that ends at 1000.
    const QPointF from = slider->mapToScene(QPointF(14, slider->height() / 2));
    const qreal span = slider->width() - 28;
    // The touch sequence is a temporary that sends its event when it is destroyed, so each of
    // these statements delivers one event at its end.
    QTest::touchEvent(&scene.window(), touch).press(0, from.toPoint());
    QTest::qWait(16);
    // When each move reached the arm: Qt Quick hands a frame's moves on together, so the
    // time a move was sent is not when the slider took it.
    QList<double> moves;
    int lastPulse = arm->pulseOf(BrevianJoint::joint2);
    // The handler refers to local variables while the arm belongs to the fixture and lives longer.
    // It therefore has to be disconnected before the test body ends.
    const QMetaObject::Connection noting = QObject::connect(arm.get(), &ProductController::changed, [&] {
        // The signal does not say what changed, so an entry is added only when joint2's pulse
        // differs from the last one seen. Polls and other changes are not counted as moves.
        if (const int now = arm->pulseOf(BrevianJoint::joint2); now != lastPulse) {
            lastPulse = now;
            moves.append(monotonicSeconds());
        }
    });
    for (int i = 1; i <= 120; ++i) {
        // Each position is computed from the start and not from the previous step, so rounding to
        // whole pixels does not add up. At i = 60 the finger is at 37.5 % of the travel, near
        // pulse 375.
        const QPointF at = from + QPointF(span * 0.75 * i / 120, 0);
        QTest::touchEvent(&scene.window(), touch).move(0, at.toPoint());
        QTest::qWait(16);
    }
    const int pulse = arm->pulseOf(BrevianJoint::joint2);
    // The tolerance allows for touch positions being rounded to pixels. Later checks use the pulse
    // actually reached, not 750.
    EXPECT_NEAR(pulse, 750, 10);
    // Takes the part before the separator, so the check holds with or without an angle behind the
    // pulse.
    EXPECT_EQ(readout(QStringLiteral("joint2")).section(QStringLiteral(" · "), 0, 0), QString::number(pulse));

    // The finger rests: a move with all six pulses, 120 ms after the last move. Moves go
    // out only after such a rest, so a drag the machine kept smooth sends one; a machine
    // stalled mid-drag makes a rest there too, but never a move per touch.
    const auto commands = [&] { return gateway.requests(QStringLiteral("/command")); };
    // Waits for a command that carries the final pulse, because a stall during the drag may
    // already have sent one with an earlier value.
    ASSERT_TRUE(spinUntil([&] {
        return !commands().isEmpty() && bodyOf(commands().last())["arm"].toObject()["joint2"].toInt() == pulse;
    }));
    // Makes sure the slider really took the drag in many steps. With only a few, the limit on
    // commands below would prove little.
    ASSERT_GT(moves.size(), 10);
    // With 100 recorded moves up to 25 commands pass, and with fewer than 8 the limit stays at 1.
    // That leaves room for a slow machine while still failing if every touch sent a move.
    EXPECT_LE(commands().size(), std::max<qsizetype>(1, moves.size() / 4)) << "nothing is sent while the finger moves";
    // The quiet time is a coarse timer's 120 ms, which may fire up to 5 % early.
    EXPECT_GE(commands().last().value(QStringLiteral("at")).toDouble() - moves.last(), 0.11);
    // The whole body is compared, so an extra or missing field fails too. A move carries the
    // pulses of all the joints and the gripper, although only joint2 was dragged.
    EXPECT_EQ(bodyOf(commands().last()),
              (QJsonObject{{"unit", "pulse"},
                           {"duration", 0.8},
                           {"arm", QJsonObject{{"joint1", 500}, {"joint2", pulse}, {"joint3", 500}, {"joint4", 500},
                                               {"joint5", 500}}},
                           {"gripper", 200}}));
    QObject::disconnect(noting);
    const qsizetype sent = commands().size();
    // Released exactly where the last move ended, so the release brings no new value with it.
    QTest::touchEvent(&scene.window(), touch).release(0, (from + QPointF(span * 0.75, 0)).toPoint());
    // Longer than the 120 ms rest, so a move started by the release would have gone out by the
    // time the commands are counted.
    QTest::qWait(300);
    EXPECT_EQ(commands().size(), sent) << "lifting the finger adds no move";

    // The gateway's joints keep moving between polls; the readout follows, the slider not.
    const QString before = readout(QStringLiteral("joint1"));
    const qreal sliderValue = scene.shown(QStringLiteral("mobile-controls-slider-joint1"))->property("shownValue").toReal();
    // Only the angle part can change here, as nothing sets joint1's pulse. The changed text proves
    // that a poll arrived, so the slider check after it is not passed by mere lack of news.
    ASSERT_TRUE(spinUntil([&] { return readout(QStringLiteral("joint1")) != before; }, 5000));
    EXPECT_EQ(scene.shown(QStringLiteral("mobile-controls-slider-joint1"))->property("shownValue").toReal(), sliderValue);
    EXPECT_EQ(arm->pulseOf(BrevianJoint::joint1), 500);

    // A change just short of the end rounds to the end; the gripper row sets the gripper.
    QJSValue change = scene.shown(QStringLiteral("mobile-controls-slider-joint4"))->property("onChanged").value<QJSValue>();
    // Calls the slider's callback directly, which gives an exact fraction that a touch rounded to
    // pixels could not be relied on to produce.
    change.call({999.6});
    EXPECT_EQ(arm->pulseOf(BrevianJoint::joint4), 1000);
    QJSValue grip = scene.shown(QStringLiteral("mobile-controls-slider-gripper"))->property("onChanged").value<QJSValue>();
    grip.call({250.5});
    // 250.5 lies halfway and goes up to 251, and the value is already set when the callback
    // returns.
    EXPECT_EQ(arm->gripper(), 251);
}

TEST(MobileProductControlsReadout, RoundsHalvesAwayFromZeroAndShowsOneDecimal)
{
    EXPECT_EQ(MobileBrevianReadout::sliderPulse(999.6), 1000);
    EXPECT_EQ(MobileBrevianReadout::sliderPulse(0.5), 1);
    // Halves move away from zero on the negative side as well, so -0.5 becomes -1 and not 0.
    EXPECT_EQ(MobileBrevianReadout::sliderPulse(-0.5), -1);
    EXPECT_EQ(MobileBrevianReadout::sliderPulse(499.49), 499);
    EXPECT_EQ(MobileBrevianReadout::readout(512, 37.49999), QStringLiteral("512 · 37.5°"));
    // The sign is kept when the value rounds to zero, so a small negative angle reads "-0.0". The
    // angle passed in is already in degrees.
    EXPECT_EQ(MobileBrevianReadout::readout(0, -0.04), QStringLiteral("0 · -0.0°"));
    // No angle means the pulse alone, without the separator. This is the form shown before the
    // first poll and for the gripper.
    EXPECT_EQ(MobileBrevianReadout::readout(1000, std::nullopt), QStringLiteral("1000"));
}

TEST_P(MobileProductControls, ResettingTheSceneAsksTheGatewayThenPolls)
{
    ASSERT_TRUE(gateway.start());
    arm = controllerFor(gateway);
    ASSERT_TRUE(load(arm.get(), nullptr));
    ASSERT_TRUE(spinUntil([&] { return arm->connected(); }));
    EXPECT_EQ(scene.shown(QStringLiteral("mobile-controls-reset-world"))->property("title").toString(),
              QStringLiteral("复位仿真场景"));
    EXPECT_EQ(scene.shown(QStringLiteral("mobile-controls-reset-world"))->property("subtitle").toString(),
              QStringLiteral("仅对支持场景网关的 Brevian 生效"));
    // The row may lie below the visible part of the column, so it is scrolled into place before
    // the tap.
    tapOnPage(QStringLiteral("mobile-controls-reset-world"), QStringLiteral("mobile-controls-arm"));
    ASSERT_TRUE(spinUntil([&] { return gateway.requests(QStringLiteral("/reset_world")).size() == 1; }));
    const QJsonObject reset = gateway.requests(QStringLiteral("/reset_world")).first();
    EXPECT_EQ(reset.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
    EXPECT_EQ(reset.value(QStringLiteral("body")).toString(), QStringLiteral("{}"));
    const double at = reset.value(QStringLiteral("at")).toDouble();
    // Both stamps come from the gateway's clock, so polls that arrived before the reset are not
    // counted. One stamped after it must appear.
    ASSERT_TRUE(spinUntil([&] {
        for (const QJsonObject &poll : gateway.requests(QStringLiteral("/state")))
            if (poll.value(QStringLiteral("at")).toDouble() > at)
                return true;
        return false;
    }));
}

TEST_P(MobileProductControls, TheHumanoidsActionsRunOnceAndTheStopButtonAlwaysWorks)
{
    ASSERT_TRUE(server.start());
    humanoid = controllerFor(server);
    ASSERT_TRUE(load(nullptr, humanoid.get()));
    ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-controls-action-list")));

    QStringList captions;
    for (QQuickItem *caption : itemsNamed(scene.root(), QStringLiteral("mobile-controls-category-caption")))
        captions << caption->property("text").toString();
    EXPECT_EQ(captions, (QStringList{"移动", "姿态", "表演", "格斗"}));
    EXPECT_EQ(rowTitles(QStringLiteral("mobile-controls-action-list"), QStringLiteral("mobile-controls-action-")),
              (QStringList{"前进", "后退", "左移", "右移", "左转", "右转", "原地踏步", "立正", "缓慢立正", "下蹲",
                           "前跌倒起立", "后跌倒起立", "挥手", "鞠躬", "扭腰", "庆祝", "俯卧撑", "仰卧起坐", "举重",
                           "咏春", "左脚踢", "右脚踢", "左侧踢", "右侧踢", "左勾拳", "右勾拳"}));

    tapOnPage(QStringLiteral("mobile-controls-action-wave"), QStringLiteral("mobile-controls-humanoid"));
    // Compares the whole list of calls, so a second RunAction or a call of another kind would fail
    // the wait.
    ASSERT_TRUE(spinUntil([&] { return server.methods() == QStringList{"RunAction"}; }));
    EXPECT_EQ(paramsOf(server.bodies(QStringLiteral("RunAction")).first()), (QJsonArray{"wave", 1}));

    // The robot refuses: the failure card with its reason.
    ASSERT_TRUE(server.once(QStringLiteral("RunAction"), QStringLiteral(R"(result [false,"舵机过热"])")));
    // The call itself succeeds and carries false with a reason in its result, so the controller
    // has to read the result to notice the refusal. The reason ends up behind the general failure
    // text on the card.
    tapOnPage(QStringLiteral("mobile-controls-action-bow"), QStringLiteral("mobile-controls-humanoid"));
    ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-controls-humanoid-error")));
    EXPECT_EQ(scene.shown(QStringLiteral("mobile-controls-humanoid-error"))->property("title").toString(),
              QStringLiteral("操作未完成"));
    EXPECT_EQ(scene.shown(QStringLiteral("mobile-controls-humanoid-error"))->property("body").toString(),
              QStringLiteral("机器人操作失败。舵机过热"));

    // While a vision function starts, rows wait and ignore taps; 停止当前动作 still goes out.
    ASSERT_TRUE(server.answer(QStringLiteral("LoadFunc"), QStringLiteral("slow 1500")));
    // Started through the controller and not by a tap, so the action list stays on screen and its
    // rows can be checked while the slow reply keeps the controller busy.
    humanoid->toggleFunctionNamed(QStringLiteral("colorTrack"));
    ASSERT_TRUE(spinUntil([&] { return humanoid->busy(); }));
    QQuickItem *squat = row(QStringLiteral("mobile-controls-action-squat"));
    ASSERT_TRUE(squat);
    EXPECT_TRUE(squat->property("busy").toBool());
    // Searched within this one row, so an indicator in another row cannot satisfy the check.
    const QList<QQuickItem *> indicators = itemsNamed(squat, QStringLiteral("mobile-command-row-busy"));
    ASSERT_EQ(indicators.size(), 1);
    EXPECT_TRUE(indicators.first()->isVisible());
    // row() finds only shown items while itemsNamed also finds hidden ones. Together they show
    // that the vision row exists, is hidden and is marked busy.
    EXPECT_TRUE(row(QStringLiteral("mobile-controls-function-kickBall")) == nullptr
                && itemsNamed(scene.root(), QStringLiteral("mobile-controls-function-kickBall")).first()->property("busy").toBool())
        << "the hidden vision rows wait too";
    tapOnPage(QStringLiteral("mobile-controls-action-squat"), QStringLiteral("mobile-controls-humanoid"));
    tapOnPage(QStringLiteral("mobile-controls-stop-action"), QStringLiteral("mobile-controls-humanoid"));
    ASSERT_TRUE(spinUntil([&] { return server.methods().contains(QStringLiteral("StopActionGroup")); }));
    EXPECT_EQ(paramsOf(server.bodies(QStringLiteral("StopActionGroup")).first()), (QJsonArray{"stopActionGroup"}));
    ASSERT_TRUE(spinUntil([&] { return !humanoid->busy(); }, 15000));
    // The two calls are the wave and the refused bow. They are counted once the controller is idle
    // again, so a squat that had merely been queued would be seen as a third.
    EXPECT_EQ(server.methods().count(QStringLiteral("RunAction")), 2) << "the busy row took no tap";
}

TEST_P(MobileProductControls, VisionFunctionsStartSwitchAndStopAndANewViewOpensOnActions)
{
    ASSERT_TRUE(server.start());
    humanoid = controllerFor(server);
    ASSERT_TRUE(load(nullptr, humanoid.get()));
    scene.tap(QStringLiteral("mobile-controls-segment-vision"));
    ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-controls-vision-list")));
    EXPECT_EQ(scene.shown(QStringLiteral("mobile-controls-action-list")), nullptr);

    const QString list = QStringLiteral("mobile-controls-vision-list");
    EXPECT_EQ(rowTitles(list, QStringLiteral("mobile-controls-function-")),
              (QStringList{"自动踢球", "手势控制", "智能巡线", "颜色追踪", "人脸识别", "标签识别", "智能搬运", "跨栏避障",
                           "上下台阶", "色块分类"}));
    // Collected in the same walk order as the titles, so each subtitle belongs to the title at the
    // same position.
    QStringList subtitles;
    for (QQuickItem *item : itemsUnder(scene.shown(list)))
        if (item->objectName().startsWith(QStringLiteral("mobile-controls-function-")))
            subtitles << item->property("subtitle").toString();
    EXPECT_EQ(subtitles, (QStringList{"识别球体并自动射门", "识别手势并执行指令", "沿地面线路自动行走",
                                      "追踪并锁定指定颜色目标", "检测画面中的人脸", "识别 AprilTag 标签", "识别并搬运色块",
                                      "自动跨越前方障碍", "识别并上下台阶", "按颜色分类码垛"}));

    // Reads the row through the shown items, so it may be used only while the vision list is open.
    const auto active = [&](const char *name) {
        return row(QStringLiteral("mobile-controls-function-") + QString::fromLatin1(name))->property("active").toBool();
    };
    tapOnPage(QStringLiteral("mobile-controls-function-colorTrack"), QStringLiteral("mobile-controls-humanoid"));
    // The row's state alone is not enough: the list of calls is compared next, so the controller
    // also has to be finished with the sequence.
    ASSERT_TRUE(spinUntil([&] { return active("colorTrack") && !humanoid->busy(); }));
    EXPECT_EQ(server.methods(), (QStringList{"LoadFunc", "StartFunc"}));
    // The function is sent to the robot as a number, 5 for colorTrack and 6 for faceDetect further
    // down, although the rows are named by text.
    EXPECT_EQ(paramsOf(server.bodies(QStringLiteral("LoadFunc")).first()), (QJsonArray{5}));

    tapOnPage(QStringLiteral("mobile-controls-function-faceDetect"), QStringLiteral("mobile-controls-humanoid"));
    ASSERT_TRUE(spinUntil([&] { return active("faceDetect") && !humanoid->busy(); }));
    EXPECT_FALSE(active("colorTrack"));
    EXPECT_EQ(server.methods(), (QStringList{"LoadFunc", "StartFunc", "LoadFunc", "StartFunc"}))
        << "another function replaces the running one without a stop";
    EXPECT_EQ(paramsOf(server.bodies(QStringLiteral("LoadFunc")).last()), (QJsonArray{6}));

    tapOnPage(QStringLiteral("mobile-controls-function-faceDetect"), QStringLiteral("mobile-controls-humanoid"));
    // Waits for six calls as well, so both halves of the stop are recorded before the last two are
    // compared. Tapping the running function is what stops it.
    ASSERT_TRUE(spinUntil([&] { return !active("faceDetect") && !humanoid->busy() && server.methods().size() == 6; }));
    EXPECT_EQ(server.methods().mid(4), (QStringList{"StopFunc", "UnloadFunc"}));

    // A start the robot refuses keeps its message on the failure card.
    ASSERT_TRUE(server.once(QStringLiteral("StartFunc"), QStringLiteral(R"(result [false,"相机未就绪"])")));
    // Only the start is scripted to fail, so the refusal comes in the second step, after the
    // function has been loaded.
    tapOnPage(QStringLiteral("mobile-controls-function-hurdles"), QStringLiteral("mobile-controls-humanoid"));
    ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-controls-humanoid-error")));
    EXPECT_EQ(scene.shown(QStringLiteral("mobile-controls-humanoid-error"))->property("body").toString(),
              QStringLiteral("机器人操作失败。相机未就绪"));

    // The section built again starts on 动作.
    scene.unload();
    // The controller is the same as before and only the view is new, so the chosen segment belongs
    // to the view and is not remembered by the controller.
    ASSERT_TRUE(load(nullptr, humanoid.get()));
    EXPECT_TRUE(scene.waitShown(QStringLiteral("mobile-controls-action-list")));
    EXPECT_EQ(scene.shown(QStringLiteral("mobile-controls-vision-list")), nullptr);
}

// Bool() yields false and then true, so the Android look runs first. The generator puts the look's
// name into the test's name in place of a number.
INSTANTIATE_TEST_SUITE_P(, MobileProductControls, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "iOS" : "Android"; });

} // namespace
