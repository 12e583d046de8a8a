// The application's own entry with ORVEXDECK_PHONE_LAYOUT set, as `./dev run` starts it:
// the host's transparent, frameless window that ignores input becomes a 390 by 844
// phone window with a title bar, shown and taking input, and the phone's sign-in leads
// to the home. Its own process: the entry point keeps the run's objects for the process.
#include "app/orvex_app.h"
#include "auth/store/in_memory_secure_storage.h"
#include "auth/store/secure_auth_local_store.h"
#include "host_channels/method_channel.h"

#include "fake_account_service.h"
#include "support/coro_test_support.h"
#include "support/screenshot_support.h"
#include "support/sign_in_app_rig.h"

#include <QLocale>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(MobilePhoneWindow, TheEntryShowsAPhoneWindowThatSignsIn)
{
    FakeAccountService service;
    FakeAccountService::User ada;
    ada.email = QStringLiteral("ada@orvexdeck.example");
    ada.username = QStringLiteral("ada");
    ada.password = QStringLiteral("pa55-word");
    service.addUser(ada);
    qputenv("ORVEXDECK_AUTH_BASE_URL", service.baseUrl().toString().toUtf8());
    qputenv(kPhoneLayoutVariable, "android");
    ScopedEnvironment phoneSites;
    sign_in_rig::keepPhoneSitesOnLoopback(phoneSites);

    // The host's window as the host program makes it.
    QQuickWindow window;
    QSurfaceFormat format = window.requestedFormat();
    format.setAlphaBufferSize(8);
    window.setFormat(format);
    window.setColor(Qt::transparent);
    window.setFlags(window.flags() | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
    window.setOpacity(0.0);
    window.resize(1440, 900);
    window.show();
    MethodChannelRegistry channels;

    auto keychain = std::make_shared<InMemorySecureStorage>();
    bool desktopAsked = false;
    std::optional<OrvexTargetPlatform> phoneAsked;
    runOrvexApp(
        OrvexHostContext{&window, &channels},
        [&] {
            desktopAsked = true;
            return OrvexDeckAppConfig{};
        },
        [&](OrvexTargetPlatform platform) {
            phoneAsked = platform;
            return OrvexDeckAppConfig{platform, std::make_shared<SecureAuthLocalStore>(keychain), nullptr};
        });

    ASSERT_TRUE(spinUntil([&] { return !window.flags().testFlag(Qt::WindowTransparentForInput); }, 15000));
    EXPECT_FALSE(desktopAsked);
    EXPECT_EQ(phoneAsked, OrvexTargetPlatform::Android);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.opacity(), 1.0);
    EXPECT_EQ(window.size(), QSize(390, 844));
    EXPECT_EQ(window.minimumSize(), QSize(320, 568));
    EXPECT_FALSE(window.flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window.title(), QStringLiteral("OrvexDeck"));
    EXPECT_EQ(window.color().alpha(), 255);
    EXPECT_EQ(QLocale().name(), QStringLiteral("zh_CN"));
    // What the display server holds for the window, not the scene's own picture: the
    // sign-in drawn, not a blank window.
    ASSERT_TRUE(spinUntil([&] { return sign_in_rig::shownNamed(window.contentItem(), QStringLiteral("mobile-auth-primary")) != nullptr; }, 15000));
    QTest::qWait(500);
    EXPECT_GT(distinctColours(window.screen()->grabWindow(window.winId()).toImage()), 40);

    // A tablet size is allowed.
    window.resize(820, 1180);
    ASSERT_TRUE(spinUntil([&] { return window.width() == 820; }, 5000));
    window.resize(390, 844);
    ASSERT_TRUE(spinUntil([&] { return window.width() == 390; }, 5000));

    const auto shown = [&](const QString &name) { return sign_in_rig::shownNamed(window.contentItem(), name); };
    const auto click = [&](QQuickItem *item) {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    };
    const auto type = [&](const QString &name, const QString &text) {
        QQuickItem *input = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (input = shown(name)) != nullptr; }, 15000)) << name.toStdString();
        input->forceActiveFocus();
        for (const QChar c : text)
            QTest::keyClick(&window, c.toLatin1());
    };
    QQuickItem *primary = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (primary = shown(QStringLiteral("mobile-auth-primary"))) != nullptr; }, 15000));
    type(QStringLiteral("mobile-login-account-input"), QStringLiteral("ada"));
    type(QStringLiteral("mobile-login-password-input"), QStringLiteral("pa55-word"));
    click(shown(QStringLiteral("mobile-auth-remember")));
    click(shown(QStringLiteral("mobile-auth-primary")));
    // Signed in, the phone shows its home on the explore tab.
    ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("mobile-explore")) != nullptr; }, 15000));
    // The login went to the phone's secure store, nowhere else.
    ASSERT_TRUE(spinUntil([&] { return keychain->items.size() == 1; }, 5000));
    EXPECT_TRUE(keychain->items.values().first().contains(QStringLiteral("pa55-word")));
}

} // namespace
