#include "support/coro_test_support.h"
#include "support/screenshot_support.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

// The modal host's route header uses QJSValue without including it.
#include <QJSValue>
#include "ui/modal/orvex_modal_host.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

// Renders a workbench with placeholder panels in a real window (under Xvfb), in light
// and dark, and writes the screenshots for people to look at.
namespace {

QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

// Lightness spread (max - min) along row y from x0 to x1.
int lightnessSpread(const QImage &image, int y, int x0, int x1)
{
    int low = 255, high = 0;
    for (int x = x0; x < x1; ++x) {
        const int l = image.pixelColor(x, y).lightness();
        low = std::min(low, l);
        high = std::max(high, l);
    }
    return high - low;
}

// Black bars 5 px wide every 10 px on white, under a sidebar glass surface at (150, 100),
// 300 by 200, and an anchor menu whose two-entry panel opens to (30, 302)-(226, 382).
const char *const kStripesScene = R"(
import QtQuick
import OrvexDeck

Item {
    width: 600
    height: 400
    Rectangle {
        id: stripes
        anchors.fill: parent
        color: "white"
        Repeater {
            model: 60
            Rectangle { x: index * 10; width: 5; height: parent.height; color: "black" }
        }
    }
    OrvexGlassSurface {
        x: 150
        y: 100
        width: 300
        height: 200
        material: OrvexStyle.Sidebar
        backdrop: stripes
    }
    OrvexAnchorMenu {
        objectName: "menu"
        x: 30
        y: 390
        anchorSize: 10
        backdrop: stripes
        actions: [
            OrvexMenuAction { icon: 0xE11E; label: "深色" },
            OrvexMenuAction { icon: 0xE178; label: "浅色" }
        ]
    }
}
)";

// Applies a theme mode and waits until the theme has settled, as views find it after
// their first frame.
bool applySettledTheme(OrvexThemeController::Mode mode)
{
    QCoro::waitFor(OrvexThemeController::instance()->set(mode));
    return spinUntil([] { return !OrvexTheme::instance()->transitioning(); });
}

} // namespace

TEST(WorkbenchScreenshot, PlaceholderPanelsInLightAndDark)
{
    for (const auto mode : {OrvexThemeController::Mode::Light, OrvexThemeController::Mode::Dark}) {
        const QString suffix = OrvexThemeController::modeName(mode);
        SCOPED_TRACE(suffix.toStdString());
        ASSERT_TRUE(applySettledTheme(mode));

        QQuickWindow window;
        window.resize(1280, 820);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine, QUrl::fromLocalFile(QStringLiteral(ORVEXDECK_WORKBENCH_SCENE)));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        std::unique_ptr<QQuickItem> shell(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(shell) << component.errorString().toStdString();
        shell->setParentItem(window.contentItem());
        shell->setSize(window.size());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        ASSERT_TRUE(spinUntil([&] { return findItem(shell.get(), QStringLiteral("placeholder-overview-panel")) != nullptr; }));
        EXPECT_NE(findItem(shell.get(), QStringLiteral("placeholder-card-surface")), nullptr) << "the handed-in card is shown";
        EXPECT_EQ(OrvexTheme::instance()->dark(), mode == OrvexThemeController::Mode::Dark);

        // Let the theme change (200 ms) and the first fades settle.
        QTest::qWait(450);
        QImage image = window.grabWindow();
        ASSERT_FALSE(image.isNull());
        image.save(screenshotPath(QStringLiteral("workbench-") + suffix));
        EXPECT_GT(distinctColours(image, 5), 20) << "the frame, the sidebar and the panels render";

        // Light and dark differ where the content pane lies.
        const QColor pane = image.pixelColor(image.width() * 3 / 4, image.height() - 40);
        if (mode == OrvexThemeController::Mode::Dark)
            EXPECT_LT(pane.lightness(), 128) << "a dark content pane";
        else
            EXPECT_GT(pane.lightness(), 128) << "a light content pane";

        // The theme menu unfolds over the sidebar, which its translucent panel blurs.
        OrvexModalHost::instance()->setBackdrop(shell.get());
        QQuickItem *toggle = findItem(shell.get(), QStringLiteral("sidebar-theme-toggle"));
        ASSERT_NE(toggle, nullptr);
        QQuickItem *themeMenu = toggle->parentItem()->parentItem();
        ASSERT_TRUE(QMetaObject::invokeMethod(themeMenu, "open"));
        ASSERT_TRUE(spinUntil([&] { return themeMenu->property("progress").toDouble() >= 1; }));
        QQuickItem *menuBlur = findItem(window.contentItem(), QStringLiteral("orvex-anchor-menu-blur"));
        ASSERT_NE(menuBlur, nullptr);
        EXPECT_TRUE(menuBlur->property("active").toBool());
        QTest::qWait(100);
        const QImage withMenu = window.grabWindow();
        withMenu.save(screenshotPath(QStringLiteral("workbench-") + suffix + QStringLiteral("-theme-menu")));
        const QRect panel = menuBlur->mapRectToScene(QRectF(0, 0, menuBlur->width(), menuBlur->height())).toRect();
        EXPECT_NE(withMenu.copy(panel), image.copy(panel)) << "the panel is drawn over the sidebar";
        QMetaObject::invokeMethod(themeMenu, "close");
        ASSERT_TRUE(spinUntil([&] { return !themeMenu->property("shown").toBool(); }));
        OrvexModalHost::instance()->setBackdrop(nullptr);
    }
    QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::System));
}

// Translucent glass shows what lies behind it blurred, and only inside its rounded box.
TEST(WorkbenchScreenshot, GlassSurfaceBlursWhatLiesBehindIt)
{
    for (const auto mode : {OrvexThemeController::Mode::Light, OrvexThemeController::Mode::Dark}) {
        const QString suffix = OrvexThemeController::modeName(mode);
        SCOPED_TRACE(suffix.toStdString());
        ASSERT_TRUE(applySettledTheme(mode));

        QQuickWindow window;
        window.resize(600, 400);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(kStripesScene, QUrl(QStringLiteral("qrc:/tests/StripesScene.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        std::unique_ptr<QQuickItem> scene(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(scene);
        scene->setParentItem(window.contentItem());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(100);
        const QImage image = window.grabWindow();
        ASSERT_FALSE(image.isNull());
        image.save(screenshotPath(QStringLiteral("glass-blur-") + suffix));

        EXPECT_GT(lightnessSpread(image, 50, 150, 450), 200) << "sharp bars outside the glass";
        // Unblurred, the bars would show through the translucent fill (about 30 levels
        // in light, 70 in dark).
        EXPECT_LT(lightnessSpread(image, 200, 180, 420), 6) << "the bars behind the glass are blurred away";
        EXPECT_LT(lightnessSpread(image, 120, 180, 420), 6) << "also near the top edge";
        // The corner outside the rounded box shows the bars as they are: x 151 is on a
        // black bar, x 156 on white.
        EXPECT_LT(image.pixelColor(151, 101).lightness(), 60) << "no blur outside the rounded corner";
        EXPECT_GT(image.pixelColor(156, 101).lightness(), 170) << "no blur outside the rounded corner";

        // The open menu's panel: its top padding row lies over the bars.
        QQuickItem *menu = findItem(scene.get(), QStringLiteral("menu"));
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(QMetaObject::invokeMethod(menu, "open"));
        ASSERT_TRUE(spinUntil([&] { return menu->property("progress").toDouble() >= 1; }));
        QTest::qWait(100);
        const QImage withMenu = window.grabWindow();
        withMenu.save(screenshotPath(QStringLiteral("glass-blur-") + suffix + QStringLiteral("-menu")));
        // Unblurred, the bars would show through the 58 % (dark) or 70 % (light) fill.
        EXPECT_LT(lightnessSpread(withMenu, 305, 45, 210), 8) << "the bars behind the menu are blurred away";
        EXPECT_GT(lightnessSpread(withMenu, 290, 45, 210), 200) << "sharp bars above the menu";
        QMetaObject::invokeMethod(menu, "close");
        ASSERT_TRUE(spinUntil([&] { return !menu->property("shown").toBool(); }));
    }
    QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::System));
}
