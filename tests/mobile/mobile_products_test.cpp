// The products tab from the application's real root in a real window: with no saved
// devices it says so and offers only the card that leads into connecting a new device,
// whose page leads back.
#include "support/quick_scene_driver.h"
#include "support/sign_in_app_rig.h"

#include <gtest/gtest.h>

namespace {

using sign_in_rig::PhoneMode;
using sign_in_rig::SignInApp;

TEST(MobileProducts, WithoutSavedDevicesTheTabOffersOnlyTheAddCardWhosePageLeadsBack)
{
    for (const auto platform : {OrvexTargetPlatform::IOS, OrvexTargetPlatform::Android}) {
        const bool ios = platform == OrvexTargetPlatform::IOS;
        SCOPED_TRACE(ios ? "iOS look" : "Android look");
        SignInApp app(PhoneMode{platform});
        app.click(app.waitFor(QStringLiteral("mobile-auth-offline")));
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-home")), nullptr);
        app.click(app.waitFor((ios ? QStringLiteral("ios-tab-") : QStringLiteral("android-tab-")) + QStringLiteral("1")));
        QQuickItem *products = app.waitFor(QStringLiteral("mobile-products"));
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
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-device-setup-coming")), nullptr);
        QTest::qWait(450);
        app.click(app.waitFor(QStringLiteral("mobile-header-back")));
        ASSERT_TRUE(spinUntil([&] {
            return sign_in_rig::shownNamed(app.root.get(), QStringLiteral("mobile-device-setup-coming")) == nullptr;
        }));
        EXPECT_NE(app.waitFor(QStringLiteral("my-devices-add-card")), nullptr);
    }
}

} // namespace
