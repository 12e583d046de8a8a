// The host program's own window, revealed by the application's entry point, under a real
// X server with a window manager: after the window grows (maximised by the application's
// zoom button, or resized), clicks beyond the size it was revealed at still reach the
// controls there. The pointer is moved and pressed through the X server (xdotool), so
// the window's input shape decides where the click goes, as it does for a person.
// Each suite is its own process: the entry point keeps the run's objects for the process.
#include "app/orvex_app.h"
#include "auth/store/auth_local_store.h"
#include "auth/store/in_memory_secure_storage.h"
#include "auth/store/secure_auth_local_store.h"
#include "host_channels/method_channel.h"
#include "main_host_window.h"
#include "platform/host_channels.h"

#include "support/coro_test_support.h"
#include "support/scoped_environment.h"
#include "support/sign_in_app_rig.h"
#include "support/x11_window_manager.h"

#include <QFile>
#include <QProcess>
#include <QQuickItem>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class HostWindowInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(x11_window_manager::start(windowManager_, home_.filePath(QStringLiteral("openbox.log"))))
            << "openbox did not start: " << x11_window_manager::logOf(home_.filePath(QStringLiteral("openbox.log"))).constData();
        // A fresh application-support folder, and services on a loopback port where
        // nothing listens: the run contacts nothing beyond this machine.
        environment_.set("HOME", QFile::encodeName(home_.path()));
        environment_.set("ORVEXDECK_AUTH_BASE_URL", QByteArray("http://127.0.0.1:9"));
        environment_.set("ORVEXDECK_APPCAST_URL", QByteArray("http://127.0.0.1:9/appcast.xml"));
    }

    void TearDown() override
    {
        windowManager_.kill();
        windowManager_.waitForFinished(x11_window_manager::kGiveUpMs);
    }

    // The host's window and channels as its main() makes them, and the entry point.
    void startApplication()
    {
        registerHostChannels(channels_, window_);
        window_.show();
        runOrvexApp(
            OrvexHostContext{&window_, &channels_},
            [this] {
                OrvexDeckAppConfig config;
                config.loginStore = std::make_shared<AuthLocalStore>(home_.filePath(QStringLiteral("auth_prefs.json")),
                                                                      std::make_shared<InMemorySecureStorage>());
                return config;
            },
            [](OrvexTargetPlatform platform) {
                return OrvexDeckAppConfig{
                    platform, std::make_shared<SecureAuthLocalStore>(std::make_shared<InMemorySecureStorage>()), nullptr};
            });
    }

    bool revealed()
    {
        return spinUntil([&] { return !window_.flags().testFlag(Qt::WindowTransparentForInput) && window_.opacity() == 1.0; },
                         x11_window_manager::kGiveUpMs);
    }

    QQuickItem *shown(const QString &name) { return sign_in_rig::shownNamed(window_.contentItem(), name); }

    QQuickItem *waitForShown(const QString &name)
    {
        QQuickItem *found = nullptr;
        spinUntil([&] { return (found = shown(name)) != nullptr; }, x11_window_manager::kGiveUpMs);
        return found;
    }

    // The item's centre in the window's coordinates, once it has stopped moving (a page
    // still sliding in, a layout following a resize, which a busy machine draws late).
    QPoint settledCentre(QQuickItem *item)
    {
        const auto centre = [item] { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); };
        QPointF last = centre();
        for (int unchanged = 0, check = 0; unchanged < 4 && check < 100; ++check) {
            QTest::qWait(100);
            const QPointF now = centre();
            unchanged = now == last ? unchanged + 1 : 0;
            last = now;
        }
        return last.toPoint();
    }

    // A press and release through the X server at a point of the window.
    void clickThroughServer(QPoint inWindow)
    {
        const QPoint onScreen = window_.mapToGlobal(inWindow);
        x11_window_manager::run(QStringLiteral("xdotool"),
                                {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(onScreen.x()),
                                 QString::number(onScreen.y()), QStringLiteral("click"), QStringLiteral("1")});
    }

    bool grownTo(QSize size)
    {
        return spinUntil([&] { return window_.size() == size; }, x11_window_manager::kGiveUpMs);
    }

    QTemporaryDir home_;
    ScopedEnvironment environment_;
    QProcess windowManager_;
    MethodChannelRegistry channels_;
    MainHostWindow window_;
};

using HostWindowInputDesktop = HostWindowInput;

TEST_F(HostWindowInputDesktop, MaximisedByItsZoomButtonTheWholeWindowTakesClicks)
{
    startApplication();
    ASSERT_TRUE(revealed());
    ASSERT_TRUE(grownTo(QSize(1440, 900))) << "revealed at the desktop size";
    QQuickItem *offline = waitForShown(QStringLiteral("login-offline-button"));
    ASSERT_NE(offline, nullptr);
    clickThroughServer(settledCentre(offline));
    ASSERT_NE(waitForShown(QStringLiteral("my-devices-add-card")), nullptr);

    QQuickItem *zoom = waitForShown(QStringLiteral("orvex-mac-zoom"));
    ASSERT_NE(zoom, nullptr);
    clickThroughServer(settledCentre(zoom));
    const QSize screen = window_.screen()->availableSize();
    ASSERT_TRUE(grownTo(screen)) << "the zoom button did not maximise the window";

    // The sidebar's theme button sits at the bottom, below the first 900 rows.
    QQuickItem *theme = waitForShown(QStringLiteral("sidebar-theme-toggle"));
    ASSERT_NE(theme, nullptr);
    const QPoint themeAt = settledCentre(theme);
    ASSERT_GT(themeAt.y(), 900);
    QQuickItem *themeMenu = theme->parentItem();
    while (themeMenu && !themeMenu->property("shown").isValid())
        themeMenu = themeMenu->parentItem();
    ASSERT_NE(themeMenu, nullptr);
    clickThroughServer(themeAt);
    EXPECT_TRUE(spinUntil([&] { return themeMenu->property("shown").toBool(); }, 15000))
        << "a click at " << themeAt.x() << "," << themeAt.y() << " did not open the theme menu";
    clickThroughServer(themeAt);
    ASSERT_TRUE(spinUntil([&] { return !themeMenu->property("shown").toBool(); }, 15000));

    // The header's "连接新设备" sits at the right edge, beyond the first 1440 columns.
    QQuickItem *connect = waitForShown(QStringLiteral("my-devices-connect-new"));
    ASSERT_NE(connect, nullptr);
    const QPoint connectAt = settledCentre(connect);
    ASSERT_GT(connectAt.x(), 1440);
    clickThroughServer(connectAt);
    EXPECT_NE(waitForShown(QStringLiteral("product-series-grid")), nullptr)
        << "a click at " << connectAt.x() << "," << connectAt.y() << " did not open the product series";
}

using HostWindowInputPhone = HostWindowInput;

TEST_F(HostWindowInputPhone, ResizedLargerTheTabBarTakesClicksBeyondThePhoneSize)
{
    environment_.set(kPhoneLayoutVariable, QByteArray("android"));
    sign_in_rig::keepPhoneSitesOnLoopback(environment_);
    startApplication();
    ASSERT_TRUE(revealed());
    // The phone size is asked for before the reveal; the window manager may grant it a
    // moment after on a busy machine.
    ASSERT_TRUE(grownTo(QSize(390, 844))) << "revealed at the phone's size";
    QQuickItem *offline = waitForShown(QStringLiteral("mobile-auth-offline"));
    ASSERT_NE(offline, nullptr);
    clickThroughServer(settledCentre(offline));
    QQuickItem *bar = waitForShown(QStringLiteral("mobile-navigation-bar"));
    ASSERT_NE(bar, nullptr);

    // A tablet-like size, wider and taller than the phone's.
    window_.resize(640, 960);
    ASSERT_TRUE(grownTo(QSize(640, 960)));
    QQuickItem *lastTab = waitForShown(QStringLiteral("android-tab-3"));
    ASSERT_NE(lastTab, nullptr);
    const QPoint tabAt = settledCentre(lastTab);
    ASSERT_GT(tabAt.x(), 390);
    ASSERT_GT(tabAt.y(), 844);
    clickThroughServer(tabAt);
    EXPECT_TRUE(spinUntil([&] { return bar->property("currentIndex").toInt() == 3; }, 15000))
        << "a click at " << tabAt.x() << "," << tabAt.y() << " did not select the tab";
}

} // namespace
