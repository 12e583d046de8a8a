// The products tab from the application's real root in a real window: with no saved
// devices it says so and offers only the card that leads into connecting a new device,
// whose page leads back; with saved devices a card each, saying where and whether each
// can be reached; a tap on a robot's card (a robot on a loopback address) logs in and
// shows its page, after which its card is the connected one until it is disconnected.
// A card alone: the Android look's ink ripple from the press point, none in the iOS look,
// and the generic device icon where a picture cannot be drawn.
#include "mobile/mobile_products_rig.h"


#include "support/coro_test_support.h"
#include "support/product_qml_messages.h"
#include "support/quick_scene_driver.h"
#include "support/sign_in_app_rig.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

constexpr const char *kCardScene = R"(
import QtQuick
import OrvexDeck

Item {
    id: scene
    property bool isIOS: false
    property int taps: 0

    Column {
        x: 20
        y: 20
        width: 350
        spacing: 12
        MobileDeviceCard {
            objectName: "card"
            width: parent.width
            isIOS: scene.isIOS
            name: "Dovrel"
            subtitle: "192.168.31.20 · 在线"
            picture: "assets/images/device_setup/products/dovrel.png"
            onTap: () => scene.taps++
        }
        MobileDeviceCard {
            objectName: "card-without-picture"
            width: parent.width
            isIOS: scene.isIOS
            name: "Unknown"
            subtitle: "192.168.31.21 · 离线"
            picture: "assets/images/device_setup/products/no-such-product.png"
            onTap: () => {}
        }
    }
}
)";

using sign_in_rig::PhoneMode;
using sign_in_rig::SignInApp;

QStringList cardTexts(QQuickItem *root, int index)
{
    QStringList texts;
    QuickSceneDriver::collectTexts(sign_in_rig::shownNamed(root, QStringLiteral("mobile-saved-device-%1").arg(index)), texts);
    return texts;
}

TEST(MobileProducts, WithoutSavedDevicesTheTabOffersOnlyTheAddCardWhosePageLeadsBack)
{
    for (const auto platform : {OrvexTargetPlatform::IOS, OrvexTargetPlatform::Android}) {
        const bool ios = platform == OrvexTargetPlatform::IOS;
        SCOPED_TRACE(ios ? "iOS look" : "Android look");
        SavedRobotsOnPhone none(false);
        SignInApp app(PhoneMode{platform});
        QQuickItem *products = openPhoneProductsTab(app, ios);
        ASSERT_NE(products, nullptr);
        QStringList texts;
        QuickSceneDriver::collectTexts(products, texts);
        EXPECT_TRUE(texts.contains(QStringLiteral("产品")));
        EXPECT_TRUE(texts.contains(QStringLiteral("我的设备")));
        EXPECT_TRUE(texts.contains(QStringLiteral("尚未保存设备")));
        EXPECT_TRUE(texts.contains(QStringLiteral("连接新设备")));
        EXPECT_EQ(sign_in_rig::shownNamed(products, QStringLiteral("mobile-saved-device-0")), nullptr);
        EXPECT_EQ(sign_in_rig::shownNamed(products, QStringLiteral("mobile-products-loading")), nullptr);

        QTest::qWait(450);
        app.click(app.waitFor(QStringLiteral("my-devices-add-card")));
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-power-guide-page")), nullptr);
        QTest::qWait(450);
        app.click(app.waitFor(QStringLiteral("mobile-header-back")));
        ASSERT_TRUE(spinUntil([&] {
            return sign_in_rig::shownNamed(app.root.get(), QStringLiteral("mobile-power-guide-page")) == nullptr;
        }));
        EXPECT_NE(app.waitFor(QStringLiteral("my-devices-add-card")), nullptr);
    }
}

TEST(MobileProducts, SavedDevicesShowTheirHostAndWhetherTheyCanBeReached)
{
    for (const auto platform : {OrvexTargetPlatform::IOS, OrvexTargetPlatform::Android}) {
        const bool ios = platform == OrvexTargetPlatform::IOS;
        SCOPED_TRACE(ios ? "iOS look" : "Android look");
        SavedRobotsOnPhone robots;
        SignInApp app(PhoneMode{platform});
        QQuickItem *products = openPhoneProductsTab(app, ios);
        ASSERT_NE(products, nullptr);
        ASSERT_TRUE(spinUntil([&] { return cardTexts(products, 2).contains(QStringLiteral("192.168.31.51 · 离线")); }));
        EXPECT_EQ(cardTexts(products, 0), (QStringList{QStringLiteral("Dovrel"), QStringLiteral("192.168.31.20 · 离线"), QStringLiteral("连接")}));
        QStringList summary;
        QuickSceneDriver::collectTexts(sign_in_rig::shownNamed(products, QStringLiteral("mobile-products-summary")), summary);
        EXPECT_EQ(summary, QStringList{QStringLiteral("在线 1 台 · 已保存 3 台")});
        // Checking one device again: it alone reads "检测中" until its answer.
        auto *devices = app.waitFor(QStringLiteral("mobile-home"))->property("devices").value<MobileDevicesController *>();
        ASSERT_NE(devices, nullptr);
        SavedRobotsOnPhone::recheckFirst(devices);
        ASSERT_TRUE(spinUntil([&] { return cardTexts(products, 0).contains(QStringLiteral("192.168.31.20 · 检测中")); }));
        // Newest first.
        EXPECT_EQ(cardTexts(products, 0), (QStringList{QStringLiteral("Dovrel"), QStringLiteral("192.168.31.20 · 检测中"), QStringLiteral("连接")}));
        EXPECT_EQ(cardTexts(products, 1), (QStringList{QStringLiteral("Halvek"), QStringLiteral("192.168.31.35 · 在线"), QStringLiteral("连接")}));
        EXPECT_EQ(cardTexts(products, 2), (QStringList{QStringLiteral("Brevian"), QStringLiteral("192.168.31.51 · 离线"), QStringLiteral("连接")}));
        summary.clear();
        QuickSceneDriver::collectTexts(sign_in_rig::shownNamed(products, QStringLiteral("mobile-products-summary")), summary);
        EXPECT_EQ(summary, QStringList{QStringLiteral("正在检测设备 · 已保存 3 台")});
        EXPECT_NE(sign_in_rig::shownNamed(products, QStringLiteral("my-devices-add-card")), nullptr);
    }
}

TEST(MobileProducts, ATapOpensASavedRobotWhichThenShowsAsConnectedUntilItIsDisconnected)
{
    RobotOnPhone robot;
    ASSERT_TRUE(robot.start()) << robot.robots.fleet().error().toStdString();

    for (const auto platform : {OrvexTargetPlatform::IOS, OrvexTargetPlatform::Android}) {
        const bool ios = platform == OrvexTargetPlatform::IOS;
        SCOPED_TRACE(ios ? "iOS look" : "Android look");
        SignInApp app(PhoneMode{platform});
        QQuickItem *products = openPhoneProductsTab(app, ios);
        ASSERT_NE(products, nullptr);
        ASSERT_TRUE(spinUntil([&] { return cardTexts(products, 0).contains(QStringLiteral("127.0.0.2 · 在线")); }));
        auto *devices = app.waitFor(QStringLiteral("mobile-home"))->property("devices").value<MobileDevicesController *>();
        ASSERT_NE(devices, nullptr);
        QTest::qWait(450);
        app.click(app.waitFor(QStringLiteral("mobile-saved-device-0")));
        // The card's action turns into a spinner while the login runs.
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-device-card-spinner")), nullptr);
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-device-workspace")), nullptr);
        // The system back leaves the page and tells the home's device state that it has
        // closed; the device stays connected.
        EXPECT_EQ(leaveDeviceWorkspaceByBack(app, devices), devices->connectedDevices().keys().value(0));
        QQuickItem *connected = app.waitFor(QStringLiteral("mobile-connected-device-0"));
        ASSERT_NE(connected, nullptr);
        QStringList texts;
        QuickSceneDriver::collectTexts(connected, texts);
        EXPECT_EQ(texts.value(1), QStringLiteral("127.0.0.2"));
        EXPECT_EQ(texts.value(2), QStringLiteral("打开"));

        // Opened again it shows its page at once; disconnecting there makes it a saved card again.
        QTest::qWait(450);
        app.click(connected);
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-device-workspace")), nullptr);
        QTest::qWait(450);
        app.click(app.waitFor(QStringLiteral("mobile-workspace-disconnect")));
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-saved-device-0")), nullptr);
        EXPECT_EQ(sign_in_rig::shownNamed(app.root.get(), QStringLiteral("mobile-connected-device-0")), nullptr);
    }
}

TEST(MobileProducts, AndroidCardsRippleFromThePressAndAPictureThatCannotBeDrawnLeavesTheGenericIcon)
{
    for (const bool ios : {true, false}) {
        SCOPED_TRACE(ios ? "iOS look" : "Android look");
        QuickSceneDriver scene([](const std::function<bool()> &met) { return spinUntil(met); });
        const product_qml_messages::Expected missingPicture(
            QRegularExpression(QStringLiteral("Cannot open: .*/no-such-product\\.png$")));
        ASSERT_TRUE(scene.loadScene(kCardScene, QStringLiteral("card_scene.qml"), {{QStringLiteral("isIOS"), ios}},
                                    QSize(390, 400)));
        // Only the card whose picture is missing shows the icon.
        ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-device-card-generic-icon")));
        EXPECT_EQ(scene.shownCount(QStringLiteral("mobile-device-card-generic-icon")), 1);
        QQuickItem *missing = scene.shown(QStringLiteral("card-without-picture"));
        ASSERT_NE(missing, nullptr);
        EXPECT_FALSE(itemsNamed(missing, QStringLiteral("mobile-device-card-generic-icon")).isEmpty());

        QQuickItem *card = scene.shown(QStringLiteral("card"));
        ASSERT_NE(card, nullptr);
        const QPointF pressAt(40, 30);
        QTest::mousePress(&scene.window(), Qt::LeftButton, Qt::NoModifier, card->mapToScene(pressAt).toPoint());
        if (ios) {
            QTest::qWait(300);
            EXPECT_EQ(scene.shown(QStringLiteral("mobile-ink-ripple")), nullptr);
        } else {
            // The ink grows from the press until it reaches the farthest corner.
            ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-ink-ripple")));
            QQuickItem *ink = scene.shown(QStringLiteral("mobile-ink-ripple"));
            const qreal reach = 2 * std::hypot(card->width() - pressAt.x(), card->height() - pressAt.y());
            ASSERT_TRUE(spinUntil([&] { return ink->width() >= reach - 0.5; }));
            const QPointF centre = ink->mapToItem(card, QPointF(ink->width() / 2, ink->height() / 2));
            EXPECT_NEAR(centre.x(), pressAt.x(), 1);
            EXPECT_NEAR(centre.y(), pressAt.y(), 1);
        }
        QTest::mouseRelease(&scene.window(), Qt::LeftButton, Qt::NoModifier, card->mapToScene(pressAt).toPoint());
        EXPECT_TRUE(scene.waitGone(QStringLiteral("mobile-ink-ripple")));
        EXPECT_EQ(scene.root()->property("taps").toInt(), 1);
    }
}

} // namespace
