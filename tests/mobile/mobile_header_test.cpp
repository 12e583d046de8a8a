// The phone page frame: the large-title header's date line, the compact header's sides
// (back, the page's own action in place of the account button, empty spaces that keep
// the title centred) and the header button's pressed look, disabled and with animations
// off. Each page in a window of its own.
#include "mobile/page/mobile_header_date.h"
#include "ui/platform/orvex_platform_settings.h"

#include "support/coro_test_support.h"
#include "support/quick_scene_driver.h"

#include <gtest/gtest.h>

namespace {

// The root's properties are the test's switches and counters. trailing and onAccount are bindings
// on them, so a change from C++ reaches the header of the running scene. Of the two loose actions,
// the disabled one differs in that it has no onPressed handler, and this alone disables it.
constexpr const char *kHeaderScene = R"(
import QtQuick
import OrvexDeck

Item {
    id: scene
    property bool isIOS: true
    property bool withTrailing: false
    property bool withAccount: false
    property bool showBack: false
    property int accountTaps: 0
    property int trailingTaps: 0

    Component {
        id: action
        MobileHeaderAction {
            objectName: "page-action"
            isIOS: scene.isIOS
            icon: 0xE145
            label: "刷新"
            onPressed: () => scene.trailingTaps++
        }
    }
    MobileAdaptivePage {
        objectName: "page"
        anchors.fill: parent
        isIOS: scene.isIOS
        title: "页面"
        showBack: scene.showBack
        trailing: scene.withTrailing ? action : null
        onAccount: scene.withAccount ? () => scene.accountTaps++ : null
    }
    MobileHeaderAction {
        objectName: "disabled-action"
        x: 20
        y: 200
        isIOS: scene.isIOS
        icon: 0xE145
        label: "不可用"
    }
    MobileHeaderAction {
        objectName: "enabled-action"
        x: 120
        y: 200
        isIOS: scene.isIOS
        icon: 0xE145
        label: "可用"
        onPressed: () => {}
    }
}
)";

QuickSceneDriver::RunUntil spin()
{
    return [](const std::function<bool()> &done) { return spinUntil(done); };
}

// Searches the whole tree of QObject children and gives null if the name is not there. The callers
// use the result unchecked, so the object names must match those in the QML.
QQuickItem *child(QQuickItem *root, const char *name) { return root->findChild<QQuickItem *>(QString::fromLatin1(name)); }

// Sends the press alone, so the caller has to send the release. The item's centre is mapped to the
// scene because mouse events take window coordinates: an item 44 by 44 at (120, 200) is pressed at
// (142, 222).
void pressAndHold(QuickSceneDriver &scene, QQuickItem *item)
{
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mousePress(&scene.window(), Qt::LeftButton, Qt::NoModifier, centre);
}

TEST(MobileHeader, TheDateLineHasNoLeadingZerosAndItsWeekStartsOnMonday)
{
    // The seven dates cover each weekday once, with one-digit and two-digit months and days. 6
    // December 2026 is a Sunday and has to give the last name of the week, which a week counted
    // from Sunday would get wrong.
    const std::pair<QDate, QString> cases[] = {
        {QDate(2026, 1, 5), QStringLiteral("1月5日 周一")},
        {QDate(2026, 1, 6), QStringLiteral("1月6日 周二")},
        {QDate(2026, 1, 7), QStringLiteral("1月7日 周三")},
        {QDate(2026, 1, 8), QStringLiteral("1月8日 周四")},
        {QDate(2026, 10, 9), QStringLiteral("10月9日 周五")},
        {QDate(2026, 10, 10), QStringLiteral("10月10日 周六")},
        {QDate(2026, 12, 6), QStringLiteral("12月6日 周日")},
    };
    for (const auto &[date, line] : cases)
        EXPECT_EQ(mobileHeaderDateLine(date), line) << date.toString(Qt::ISODate).toStdString();
}

TEST(MobileHeader, ThePagesOwnActionReplacesTheAccountButtonAndEmptySidesKeepTheTitleCentred)
{
    for (const bool isIOS : {true, false}) {
        SCOPED_TRACE(isIOS ? "iOS look" : "Android look");
        // A new scene for each look, so both tap counters start at 0 and the exact counts below
        // hold.
        QuickSceneDriver scene(spin());
        ASSERT_TRUE(scene.loadScene(kHeaderScene, QStringLiteral("header_scene.qml"),
                                    {{QStringLiteral("isIOS"), isIOS}, {QStringLiteral("withAccount"), true}},
                                    QSize(390, 844)));
        QQuickItem *root = scene.root();
        // The account button alone, then the page's action in its place.
        ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-account-button")));
        scene.tap(QStringLiteral("mobile-account-button"));
        EXPECT_EQ(root->property("accountTaps").toInt(), 1);
        // Set while the scene runs: the header has to swap its buttons through the binding,
        // without being built again.
        root->setProperty("withTrailing", true);
        ASSERT_TRUE(scene.waitShown(QStringLiteral("page-action")));
        EXPECT_EQ(scene.shown(QStringLiteral("mobile-account-button")), nullptr);
        scene.tap(QStringLiteral("page-action"));
        EXPECT_EQ(root->property("trailingTaps").toInt(), 1);
        // Still 1, so the tap on the page's action did not also reach the account callback in the
        // same place.
        EXPECT_EQ(root->property("accountTaps").toInt(), 1);

        // Neither back nor an action: the title sits between two empty 44-point sides.
        root->setProperty("withTrailing", false);
        root->setProperty("withAccount", false);
        ASSERT_TRUE(scene.waitGone(QStringLiteral("mobile-account-button")));
        EXPECT_EQ(scene.shown(QStringLiteral("mobile-header-back")), nullptr);
        QQuickItem *title = scene.shown(QStringLiteral("mobile-header-title"));
        ASSERT_NE(title, nullptr);
        // The title's direct parent is taken for the header. An item put between the two would
        // break the checks of height and centre.
        QQuickItem *header = title->parentItem();
        EXPECT_EQ(header->height(), isIOS ? 52 : 60);
        if (isIOS) {
            const qreal centre = title->mapToScene(QPointF(title->width() / 2, 0)).x();
            EXPECT_NEAR(centre, header->mapToScene(QPointF(header->width() / 2, 0)).x(), 0.5);
            // A centred box could still hold text set to the left, so the alignment is checked as
            // well as the position.
            EXPECT_EQ(title->property("horizontalAlignment").toInt(), Qt::AlignHCenter);
        }
    }
}

TEST(MobileHeader, TheBackButtonPopsTheNearestNavigator)
{
    // popped starts as "pending" and turns to "nothing" when the push resolves without a result.
    // The test can so tell a page that is still open from one popped with no value.
    constexpr const char *kNavigatorScene = R"(
import QtQuick
import OrvexDeck

MobileNavigator {
    id: navigator
    property var popped: "pending"
    isIOS: true
    initialItem: Rectangle { objectName: "first"; color: "white" }
    Component {
        id: second
        MobileAdaptivePage { objectName: "second"; isIOS: true; title: "第二页"; showBack: true }
    }
    function open() {
        pushPage(second, {}).then(result => { navigator.popped = result === undefined ? "nothing" : result })
    }
}
)";
    QuickSceneDriver scene(spin());
    ASSERT_TRUE(scene.loadScene(kNavigatorScene, QStringLiteral("navigator_scene.qml"), {}, QSize(390, 844)));
    QMetaObject::invokeMethod(scene.root(), "open");
    ASSERT_TRUE(scene.waitShown(QStringLiteral("second")));
    // The tap lands once the page has slid in: a busy machine may still be moving it.
    ASSERT_TRUE(spinUntil([&] { return !scene.root()->property("busy").toBool(); }));
    scene.settle();
    scene.tap(QStringLiteral("mobile-header-back"));
    ASSERT_TRUE(spinUntil([&] { return scene.root()->property("depth").toInt() == 1; }));
    // The depth and the resolved push are two separate effects of the pop, so each is waited for
    // on its own.
    ASSERT_TRUE(spinUntil([&] { return scene.root()->property("popped").toString() == QStringLiteral("nothing"); }));
}

TEST(MobileHeader, ADisabledActionIsFadedAndStillAndWithoutAnimationsAPressShowsAtOnce)
{
    QuickSceneDriver scene(spin());
    ASSERT_TRUE(scene.loadScene(kHeaderScene, QStringLiteral("header_scene.qml"), {}, QSize(390, 844)));
    QQuickItem *disabled = scene.shown(QStringLiteral("disabled-action"));
    QQuickItem *enabled = scene.shown(QStringLiteral("enabled-action"));
    ASSERT_NE(disabled, nullptr);
    ASSERT_NE(enabled, nullptr);
    EXPECT_FALSE(disabled->isEnabled());
    EXPECT_DOUBLE_EQ(child(disabled, "mobile-header-action-icon")->opacity(), 0.38);
    EXPECT_DOUBLE_EQ(child(enabled, "mobile-header-action-icon")->opacity(), 1.0);

    pressAndHold(scene, disabled);
    // Long enough for a press effect to begin. Checked at once, a button that reacts a little
    // later would pass as still.
    QTest::qWait(200);
    EXPECT_FALSE(disabled->property("isPressed").toBool());
    EXPECT_DOUBLE_EQ(child(disabled, "mobile-header-action-icon")->scale(), 1.0);
    QTest::mouseRelease(&scene.window(), Qt::LeftButton);

    // This setting lives in a process-wide singleton, so it is put back at the end. Otherwise
    // later tests in the same run would go without animations.
    OrvexPlatformSettings::instance()->setDisableAnimations(true);
    pressAndHold(scene, enabled);
    // One round of events and no spin: waiting for the scale to arrive would also accept an
    // animated press.
    QCoreApplication::processEvents();
    EXPECT_TRUE(enabled->property("isPressed").toBool());
    // No duration: the pressed look is there at once, not on its way.
    EXPECT_DOUBLE_EQ(child(enabled, "mobile-header-action-icon")->scale(), 0.92);
    // Asks only that the highlight can be seen, so its exact colour may change without breaking
    // the test.
    EXPECT_GT(child(enabled, "mobile-header-action-highlight")->property("color").value<QColor>().alphaF(), 0.05);
    QTest::mouseRelease(&scene.window(), Qt::LeftButton);
    OrvexPlatformSettings::instance()->setDisableAnimations(false);
}

} // namespace
