#include "app/orvex_deck_app_state.h"
#include "app/orvex_root_view.h"
#include "support/coro_test_support.h"
#include "support/screenshot_support.h"
#include "ui/theme/orvex_theme_controller.h"

#include <QDir>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

// Renders the root view in a real window (under Xvfb), walks sign-in → offline →
// hub, and writes screenshots of each step for people to look at.
namespace {

// Repeater-made items have no QObject parent, so walk the visual tree. An item counts
// as shown when it and all its ancestors are visible and fully opaque.
QQuickItem *visibleItem(QQuickItem *item, const char *name)
{
    if (!item->isVisible() || item->opacity() < 0.99)
        return nullptr;
    if (item->objectName() == QLatin1String(name))
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = visibleItem(child, name))
            return found;
    return nullptr;
}

struct RootWindow {
    QQuickWindow window;
    QQmlEngine engine;
    OrvexDeckAppState state{OrvexDeckAppConfig{}, OrvexRootServices{}};
    std::unique_ptr<QQuickItem> root;

    // `opacity` 0 is how the host hands the window over before revealing it.
    explicit RootWindow(qreal opacity = 1)
    {
        window.resize(1440, 900);
        window.setOpacity(opacity);
        QString error;
        root = createOrvexRootView(engine, &state, window.contentItem(), &error);
        EXPECT_TRUE(root) << error.toStdString();
        state.initialize();
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QImage shoot(const QString &name)
    {
        // Let the theme change (200 ms) and the page fade (250 ms) finish first.
        QTest::qWait(400);
        QImage image = window.grabWindow();
        image.save(screenshotPath(name));
        return image;
    }
};

} // namespace

TEST(RootView, SignInThenOfflineReachesTheHub)
{
    for (const auto mode : {OrvexThemeController::Mode::Light, OrvexThemeController::Mode::Dark}) {
        const QString suffix = OrvexThemeController::modeName(mode);
        SCOPED_TRACE(suffix.toStdString());
        QCoro::waitFor(OrvexThemeController::instance()->set(mode));
        RootWindow root;
        ASSERT_TRUE(root.root);

        ASSERT_TRUE(spinUntil([&] { return visibleItem(root.root.get(), "login-screen") != nullptr; }));
        const QImage login = root.shoot(QStringLiteral("root-login-") + suffix);
        EXPECT_GT(distinctColours(login), 3) << "the sign-in view renders content";

        // The footer links appear last (their entrance starts at 420 ms).
        ASSERT_TRUE(spinUntil([&] { return visibleItem(root.root.get(), "login-offline-button") != nullptr; }));
        QTest::qWait(500);
        QQuickItem *offline = visibleItem(root.root.get(), "login-offline-button");
        ASSERT_NE(offline, nullptr);
        const QPointF centre = offline->mapToScene(QPointF(offline->width() / 2, offline->height() / 2));
        QTest::mouseClick(&root.window, Qt::LeftButton, {}, centre.toPoint());

        ASSERT_TRUE(spinUntil([&] { return visibleItem(root.root.get(), "orvexdeck-main-screen") != nullptr; }));
        EXPECT_EQ(root.state.pageKey(), "orvexdeck-main-screen");
        EXPECT_FALSE(root.state.signedIn());
        ASSERT_TRUE(spinUntil([&] { return visibleItem(root.root.get(), "login-screen") == nullptr; }))
            << "the sign-in view fades out and is released";
        root.shoot(QStringLiteral("root-hub-offline-") + suffix);
    }
    QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::System));
}

// The sign-in screen's form is made in one long step on the UI thread; it waits until
// the host has revealed the window, so the reveal's fade-in frames are not held up.
TEST(RootView, TheSignInScreenIsBuiltOnceTheWindowIsFullyShown)
{
    RootWindow root(0);
    ASSERT_TRUE(root.root);
    ASSERT_TRUE(spinUntil([&] { return !root.state.bootstrapping() && root.state.showLogin(); }));
    QTest::qWait(300);
    EXPECT_EQ(visibleItem(root.root.get(), "login-screen"), nullptr) << "not built while the window is hidden";

    root.window.setOpacity(0.5);
    QTest::qWait(100);
    EXPECT_EQ(visibleItem(root.root.get(), "login-screen"), nullptr) << "nor while it fades in";

    root.window.setOpacity(1);
    EXPECT_TRUE(spinUntil([&] { return visibleItem(root.root.get(), "login-screen") != nullptr; }));
}

