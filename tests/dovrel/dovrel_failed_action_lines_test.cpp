/*
 * Loads one panel at a time into a test window, over a controller whose RPC port has no listener,
 * taps a button in it and waits for the failure to reach the screen. The fixture builds a new
 * controller for each test and lends it to the scene as a bare pointer, so the scene has to be
 * unloaded before the controller goes. Where the error line stands is judged in scene coordinates,
 * so that items with different parents can be compared.
 */
#include "dovrel_rpc_peer.h"

#include "fixtures/net/unused_loopback_port.h"
#include "support/quick_scene_driver.h"

#include <QQuickWindow>
#include <gtest/gtest.h>

// With the humanoid's JSON-RPC service down, the failure of an action is shown where the
// user sent it and in view: above 动作's list however far it is scrolled, under 遥控's
// quick actions, and under the keyboard mode's hint.
namespace {

const QString kRpcDownText = QStringLiteral("无法连接到机器人，请检查网络与机器人服务后重试。");

const char *const kActionPanelWhileDown = R"(
import QtQuick
import OrvexDeck
DovrelActionPanel { }
)";

const char *const kRemotePanelWhileDown = R"(
import QtQuick
import OrvexDeck
DovrelRemotePanel { streamUrl: "http://127.0.0.1:9/" }
)";

// Whether the item is drawn whole inside the window and inside every clipping item
// above it (a scrolled-away row of a list is not).
bool wholeInView(QQuickItem *item)
{
    // A null item is answered here because item->window() is read below, which lets callers pass
    // in a lookup's result as it comes.
    if (!item || !item->isVisible() || item->width() <= 0 || item->height() <= 0)
        return false;
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    if (!QRectF(QPointF(0, 0), item->window()->size()).contains(rect))
        return false;
    // Ancestors without clip are passed over, since they leave the item drawn even where it sticks
    // out of them. A rectangle that just touches the edge still counts as inside.
    for (QQuickItem *above = item->parentItem(); above; above = above->parentItem()) {
        if (above->clip() && !above->mapRectToScene(QRectF(0, 0, above->width(), above->height())).contains(rect))
            return false;
    }
    return true;
}

class DovrelFailedActionLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Nothing listens where the robot's service should be.
        controller = std::make_unique<DovrelController>(
            std::make_unique<DovrelRpc>(QStringLiteral("127.0.0.1"), unusedLoopbackPort()));
    }
    void TearDown() override
    {
        // The panel points at the controller until it is unloaded, so the scene goes first, then
        // dispose, and the unique_ptr frees the object last.
        scene.unload();
        controller->dispose();
    }
    bool load(const char *source, const QString &name, QSize size)
    {
        return scene.loadScene(source, name, {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(controller.get())}},
                               size);
    }

    std::unique_ptr<DovrelController> controller;
    // Declared after the controller and so destroyed before it.
    QuickSceneDriver scene{[](const std::function<bool()> &condition) { return spinUntil(condition); }};
};

TEST_F(DovrelFailedActionLines, TheActionListShowsItsFailureAboveItselfWhereverItIsScrolled)
{
    ASSERT_TRUE(load(kActionPanelWhileDown, QStringLiteral("DovrelActionScene.qml"), QSize(760, 560)));
    EXPECT_FALSE(scene.shown(QStringLiteral("dovrel-error-text"))) << "no line before a failure";
    // The last row of 格斗, at the end of a list taller than the panel.
    const QVariantList combat = controller->actionsIn(3);
    ASSERT_FALSE(combat.isEmpty());
    const QString last = combat.last().toMap().value(QStringLiteral("name")).toString();
    QQuickItem *row = scene.shown(QStringLiteral("dovrel-action-") + last);
    ASSERT_TRUE(row);
    // The list is found by its class, going up from the row: whatever derives from Flickable, such
    // as a ListView, answers to this name. With none above the row the loop ends on null, which
    // the assertion catches.
    auto *list = qobject_cast<QQuickItem *>(row->parentItem());
    while (list && !list->inherits("QQuickFlickable"))
        list = list->parentItem();
    ASSERT_TRUE(list);
    ASSERT_GT(list->property("contentHeight").toReal(), list->height() * 2) << "the list scrolls";
    EXPECT_FALSE(wholeInView(row)) << "the last row starts out of view";
    // The furthest a list scrolls is its content less its own height: 1400 of content in a view of
    // 500 gives contentY 900, with the last row at the bottom edge.
    list->setProperty("contentY", list->property("contentHeight").toReal() - list->height());
    ASSERT_TRUE(spinUntil([&] { return wholeInView(row); }));

    QQuickItem *play = scene.shown(QStringLiteral("dovrel-action-play-") + last);
    ASSERT_TRUE(play);
    const QPointF tapped = play->mapToScene(QPointF(0, 0));
    scene.tap(QStringLiteral("dovrel-action-play-") + last);
    ASSERT_TRUE(spinUntil([&] { return controller->errorText() == kRpcDownText; }, 15000));
    QQuickItem *line = scene.shown(QStringLiteral("dovrel-error-text"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->property("text").toString(), kRpcDownText);
    scene.settle(100);
    EXPECT_TRUE(wholeInView(line)) << "the failure is in view where the row was tapped";
    EXPECT_TRUE(wholeInView(row)) << "the line pushed nothing out from under the pointer's row";
    EXPECT_EQ(play->mapToScene(QPointF(0, 0)), tapped) << "the row stays under the pointer";
    const QRectF lineRect = line->mapRectToScene(QRectF(0, 0, line->width(), line->height()));
    const QRectF listRect = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    EXPECT_LE(lineRect.bottom(), listRect.top()) << "the line sits above the list";
}

TEST_F(DovrelFailedActionLines, RemoteControlShowsItsFailureUnderTheQuickActionsAndTheKeyboardsHint)
{
    ASSERT_TRUE(load(kRemotePanelWhileDown, QStringLiteral("DovrelRemoteScene.qml"), QSize(1100, 720)));
    ASSERT_TRUE(scene.waitShown(QStringLiteral("dovrel-remote-quick-stepping")));
    EXPECT_FALSE(scene.shown(QStringLiteral("dovrel-remote-error")));
    scene.tap(QStringLiteral("dovrel-remote-quick-stepping"));
    ASSERT_TRUE(spinUntil([&] { return scene.shown(QStringLiteral("dovrel-remote-error")) != nullptr; }, 15000))
        << "a failed quick action gives no sign";
    QQuickItem *line = scene.shown(QStringLiteral("dovrel-remote-error"));
    EXPECT_EQ(line->property("text").toString(), kRpcDownText);
    QQuickItem *button = scene.shown(QStringLiteral("dovrel-remote-quick-stand_up"));
    ASSERT_TRUE(button);
    // Once the column has placed the line.
    EXPECT_TRUE(spinUntil([&] {
        return line->mapToScene(QPointF(0, 0)).y() >= button->mapToScene(QPointF(0, button->height())).y();
    })) << "under the buttons that sent it";
    EXPECT_TRUE(wholeInView(line));

    // The keyboard mode shows the same line under its hint.
    scene.root()->setProperty("mode", 1);
    ASSERT_TRUE(spinUntil([&] {
        QQuickItem *hint = scene.shown(QStringLiteral("dovrel-remote-hint"));
        QQuickItem *shown = nullptr;
        // More than one item may carry this name, so the visible one that shares the hint's parent
        // is picked. The search is made anew on each round because the items on show may change
        // with the mode.
        for (QQuickItem *item : itemsNamed(scene.root(), QStringLiteral("dovrel-remote-error")))
            if (hint && item->isVisible() && item->parentItem() == hint->parentItem())
                shown = item;
        return shown && wholeInView(shown) && shown->property("text").toString() == kRpcDownText &&
               shown->mapToScene(QPointF(0, 0)).y() >= hint->mapToScene(QPointF(0, hint->height())).y();
    }));
}

} // namespace
