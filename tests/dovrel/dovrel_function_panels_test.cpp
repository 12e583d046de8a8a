/*
 * Presses the function buttons of two panels that share one controller, and checks both ends of
 * each press: the calls the scripted server recorded, and the labels, selection and enabled state
 * the rows show. Rows are looked up by function name, whichever panel they are in, so a start on
 * one panel can be seen to clear the other. A press counts only while the controller is idle, so
 * the tests wait for it to settle between presses. The last test leaves the server alone and
 * measures the layout on both sides of its breakpoint.
 */
#include "dovrel_rpc_peer.h"

#include "support/quick_scene_driver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

// The humanoid's AI 视觉 and 传感器 panels in a window over one controller on the scripted
// server: what each row sends, which row shows selected, how the rows wait while a start
// runs, and where the camera goes when the panel is narrow (its stream is a closed port).
namespace {

using dovrel_peer::controllerFor;
using dovrel_peer::paramsOf;

// Both panels side by side, each 900 wide, over the same controller.
const char *const kBothPanels = R"(
import QtQuick
import OrvexDeck
Row {
    property DovrelController controller: null
    DovrelVisionPanel { width: 900; height: 720; controller: parent.controller; streamUrl: "http://127.0.0.1:9/" }
    DovrelSensorsPanel { width: 900; height: 720; controller: parent.controller; streamUrl: "http://127.0.0.1:9/" }
}
)";

// Owns the server, the controller and the window for one test. The members are declared in the
// order they depend on each other, so they are destroyed the other way round: scene, controller,
// server.
class DovrelFunctionPanelScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server is started before a controller is made for it, and the controller exists
        // before the scene that takes it as a property.
        ASSERT_TRUE(peer.start());
        controller = controllerFor(peer);
        // The window is as wide as both panels together, 2 x 900, so neither is cut off and the
        // buttons of both can be tapped.
        ASSERT_TRUE(scene.loadScene(kBothPanels, QStringLiteral("DovrelFunctionPanelsScene.qml"),
                                    {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(controller.get())}},
                                    QSize(1800, 720)));
    }
    void TearDown() override
    {
        scene.unload();
        controller->dispose();
    }

    QQuickItem *row(const QString &function) const { return scene.shown(QStringLiteral("dovrel-function-") + function); }
    QString pillLabel(const QString &function) const
    {
        // The label is the last text inside the button. A button that is not shown gives an empty
        // string, so a comparison with a label fails instead of last() being called on an empty
        // list.
        const QStringList texts = scene.texts(QStringLiteral("dovrel-function-toggle-") + function);
        return texts.isEmpty() ? QString() : texts.last();
    }
    bool pillEnabled(const QString &function) const
    {
        return scene.isEnabled(QStringLiteral("dovrel-function-toggle-") + function);
    }
    void press(const QString &function) { scene.tap(QStringLiteral("dovrel-function-toggle-") + function); }
    // The rows shown selected, by function name, across both panels.
    QStringList selected() const
    {
        // The names come in the order of this fixed list, whatever was pressed first. Comparing
        // the result with a list of one name therefore also proves that the other nine rows are
        // unselected. A row that is not shown is skipped and reads as unselected.
        QStringList names;
        for (const char *name : {"colorTrack", "kickBall", "visualPatrol", "faceDetect", "gestureControl",
                                 "apriltagDetect", "transport", "colorClassify", "hurdles", "stairway"})
            if (QQuickItem *item = row(QString::fromLatin1(name)); item && item->property("selected").toBool())
                names << QString::fromLatin1(name);
        return names;
    }
    bool settled() const { return !controller->busy(); }
    bool waitSettled()
    {
        // An idle controller is not enough for the next press: the button must have followed it
        // and be enabled again. The colour tracking button stands for them all here.
        return spinUntil([&] { return settled() && pillEnabled(QStringLiteral("colorTrack")); });
    }

    FakeDovrelRpc peer;
    std::unique_ptr<DovrelController> controller;
    QuickSceneDriver scene{[](const std::function<bool()> &condition) { return spinUntil(condition); }};
};

// The two suites add nothing to the fixture; they only give the tests of each panel a name of
// their own.
class DovrelVisionPanel : public DovrelFunctionPanelScene {};
class DovrelSensorsPanel : public DovrelFunctionPanelScene {};

TEST_F(DovrelVisionPanel, ListsItsEightFunctionsInOrderWithTheCatalogsLabels)
{
    QStringList titles;
    for (const char *name : {"colorTrack", "kickBall", "visualPatrol", "faceDetect", "gestureControl",
                             "apriltagDetect", "transport", "colorClassify"}) {
        QQuickItem *item = row(QString::fromLatin1(name));
        ASSERT_TRUE(item) << name;
        titles << item->property("title").toString();
        EXPECT_EQ(pillLabel(QString::fromLatin1(name)), QStringLiteral("启动")) << name;
        EXPECT_FALSE(item->property("selected").toBool()) << name;
    }
    EXPECT_EQ(titles, (QStringList{"颜色追踪", "自动踢球", "智能巡线", "人脸识别", "手势控制", "标签识别", "智能搬运",
                                   "色块分类"}));
    QStringList headings;
    // The headings are expected in the order of the panels in the Row, vision first.
    for (QQuickItem *title : itemsNamed(scene.root(), QStringLiteral("workbench-panel-title")))
        headings << title->property("text").toString();
    EXPECT_EQ(headings, (QStringList{"AI 视觉", "传感器与拓展"}));
    EXPECT_TRUE(peer.methods().isEmpty()) << "showing the panels sends nothing";
}

TEST_F(DovrelVisionPanel, StartSwitchAndStopSendWhatTheRobotExpects)
{
    // 启动 on colour tracking: LoadFunc with 5, then StartFunc; its row turns selected.
    press(QStringLiteral("colorTrack"));
    // Both conditions are polled together, so the list of calls is read only when the start is
    // over and its last call has been recorded.
    ASSERT_TRUE(spinUntil([&] { return selected() == QStringList{"colorTrack"} && settled(); }));
    EXPECT_EQ(peer.methods(), (QStringList{"LoadFunc", "StartFunc"}));
    EXPECT_EQ(paramsOf(peer.bodies(QStringLiteral("LoadFunc")).first()), (QJsonArray{5}));
    EXPECT_EQ(pillLabel(QStringLiteral("colorTrack")), QStringLiteral("停止"));

    // Face detection in its place: no stop for colour tracking goes out first.
    ASSERT_TRUE(waitSettled());
    press(QStringLiteral("faceDetect"));
    ASSERT_TRUE(spinUntil([&] { return selected() == QStringList{"faceDetect"} && settled(); }));
    EXPECT_EQ(peer.methods(), (QStringList{"LoadFunc", "StartFunc", "LoadFunc", "StartFunc"}));
    EXPECT_EQ(paramsOf(peer.bodies(QStringLiteral("LoadFunc")).last()), (QJsonArray{6}));
    EXPECT_EQ(pillLabel(QStringLiteral("colorTrack")), QStringLiteral("启动"));
    EXPECT_EQ(pillLabel(QStringLiteral("faceDetect")), QStringLiteral("停止"));

    // 停止 on the running row: StopFunc, then UnloadFunc; the row reads 启动 again.
    ASSERT_TRUE(waitSettled());
    press(QStringLiteral("faceDetect"));
    ASSERT_TRUE(spinUntil([&] { return selected().isEmpty() && settled(); }));
    // The two starts before this left four calls, LoadFunc and StartFunc twice, so mid(4) leaves
    // just those of the stop.
    EXPECT_EQ(peer.methods().mid(4), (QStringList{"StopFunc", "UnloadFunc"}));
    EXPECT_EQ(pillLabel(QStringLiteral("faceDetect")), QStringLiteral("启动"));
}

TEST_F(DovrelSensorsPanel, ItsFunctionTakesTheVisionFunctionsPlaceAndTheOtherWayRound)
{
    QQuickItem *note = scene.shown(QStringLiteral("dovrel-function-note"));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->property("text").toString(),
              QStringLiteral("更多传感器实验（超声波、温度、光敏、触摸等）位于机器人端 Extend/sensor_course，可在 SSH 终端运行示例。"));
    // The note is counted over the whole scene, which holds both panels, so a count of one means
    // the other panel shows none.
    EXPECT_EQ(scene.shownCount(QStringLiteral("dovrel-function-note")), 1) << "the vision panel has none";
    EXPECT_EQ(row(QStringLiteral("hurdles"))->property("title").toString(), QStringLiteral("跨栏避障"));
    EXPECT_EQ(row(QStringLiteral("stairway"))->property("title").toString(), QStringLiteral("上下台阶"));

    press(QStringLiteral("colorTrack"));
    ASSERT_TRUE(spinUntil([&] { return selected() == QStringList{"colorTrack"} && settled(); }));
    ASSERT_TRUE(waitSettled());
    press(QStringLiteral("hurdles"));
    ASSERT_TRUE(spinUntil([&] { return selected() == QStringList{"hurdles"} && settled(); }));
    EXPECT_EQ(paramsOf(peer.bodies(QStringLiteral("LoadFunc")).last()), (QJsonArray{10}));
    EXPECT_EQ(pillLabel(QStringLiteral("colorTrack")), QStringLiteral("启动")) << "nothing selected on AI 视觉";

    // Tapping a row does what its button does: 上下台阶 in the place of 跨栏避障.
    ASSERT_TRUE(waitSettled());
    // onTap is a JavaScript function kept in a property of the row, so it is called directly, with
    // no pointer event in between.
    row(QStringLiteral("stairway"))->property("onTap").value<QJSValue>().call();
    ASSERT_TRUE(spinUntil([&] { return selected() == QStringList{"stairway"} && settled(); }));
    EXPECT_EQ(paramsOf(peer.bodies(QStringLiteral("LoadFunc")).last()), (QJsonArray{11}));

    // And a vision function in the sensors function's place.
    ASSERT_TRUE(waitSettled());
    press(QStringLiteral("transport"));
    ASSERT_TRUE(spinUntil([&] { return selected() == QStringList{"transport"} && settled(); }));
    // Four starts of two calls each make eight entries; a stop sent at any switch would lengthen
    // the list.
    EXPECT_EQ(peer.methods(), (QStringList{"LoadFunc", "StartFunc", "LoadFunc", "StartFunc", "LoadFunc", "StartFunc",
                                           "LoadFunc", "StartFunc"}))
        << "no stop between the switches";
}

TEST_F(DovrelVisionPanel, EveryRowAndButtonWaitsWhileAStartIsUnderWay)
{
    // The robot takes its time over the load; a failure in the end keeps what ran before.
    ASSERT_TRUE(peer.once(QStringLiteral("LoadFunc"), QStringLiteral("hang")));
    press(QStringLiteral("kickBall"));
    // Once the request is on record at the server the start is certainly under way, so the busy
    // state below is not read too early.
    ASSERT_TRUE(spinUntil([&] { return peer.requests(QStringLiteral("LoadFunc")).size() == 1; }));
    ASSERT_TRUE(controller->busy());
    // The names cover the pressed row, others beside it and both rows of the sensors panel, since
    // the one busy flag holds back both panels.
    for (const char *name : {"colorTrack", "kickBall", "colorClassify", "hurdles", "stairway"}) {
        const QString function = QString::fromLatin1(name);
        EXPECT_FALSE(pillEnabled(function)) << name;
        EXPECT_TRUE(scene.shown(QStringLiteral("dovrel-function-toggle-") + function)->property("busy").toBool())
            << name << " shows its spinner";
        EXPECT_FALSE(row(function)->property("interactive").toBool()) << name;
    }
    // A second press while waiting sends nothing.
    press(QStringLiteral("stairway"));
    // Handles what the press may have queued. The proof comes further down, where LoadFunc is
    // still the only call after the whole start has ended.
    QCoreApplication::processEvents();

    // The 20 seconds must be longer than the controller's own time-out, which is what ends this
    // wait.
    ASSERT_TRUE(spinUntil([&] { return settled(); }, 20000)) << "the time-out ends the start";
    // A failed load also ends the sequence: no StartFunc follows it.
    EXPECT_EQ(peer.methods(), (QStringList{"LoadFunc"}));
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_TRUE(pillEnabled(QStringLiteral("stairway")));
    EXPECT_TRUE(row(QStringLiteral("stairway"))->property("interactive").toBool());
    QQuickItem *error = scene.shown(QStringLiteral("dovrel-error-text"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->property("text").toString(), QStringLiteral("无法连接到机器人，请检查网络与机器人服务后重试。"));
}

TEST_F(DovrelVisionPanel, TheCameraSitsAboveTheListWhenNarrowerThan660)
{
    QQuickItem *panel = scene.shown(QStringLiteral("dovrel-vision-panel"));
    ASSERT_TRUE(panel);
    // Searched for inside the vision panel, so that an item of the same name in the sensors panel
    // cannot be measured by mistake.
    QQuickItem *split = findItem(panel, QStringLiteral("dovrel-function-split"));
    ASSERT_TRUE(split);
    auto *media = split->property("media").value<QQuickItem *>();
    auto *side = split->property("side").value<QQuickItem *>();
    ASSERT_TRUE(media && side);
    // The panel's body is its width less 28 on each side.
    panel->setWidth(660 + 56);
    // At 660 exactly the two parts are still side by side: the list takes 332 at the right edge,
    // starting at x 328, and the camera has the full height.
    ASSERT_EQ(split->width(), 660);
    EXPECT_EQ(side->width(), 332);
    EXPECT_EQ(side->x(), 660 - 332);
    EXPECT_EQ(media->height(), split->height());

    // One pixel less stacks them: the camera gets a band 240 high, then a gap of 16, so the list
    // starts at y 256 and takes the full 659.
    panel->setWidth(659 + 56);
    ASSERT_EQ(split->width(), 659);
    EXPECT_EQ(media->height(), 240);
    EXPECT_EQ(side->y(), 240 + 16);
    EXPECT_EQ(side->width(), 659);
    QQuickItem *hero = findItem(panel, QStringLiteral("dovrel-camera-view"));
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->height(), 240) << "4:3 inside the 240 px band";
    EXPECT_EQ(hero->width(), 320);
    const QPointF corner = hero->mapToItem(split, QPointF(0, 0));
    // Centring gives x = (659 - 320) / 2 = 169.5, and the tolerance of half a pixel also accepts a
    // position rounded to 169 or 170.
    EXPECT_NEAR(corner.x(), (659 - 320) / 2.0, 0.5) << "top centre";
    EXPECT_EQ(corner.y(), 0);
}

} // namespace
