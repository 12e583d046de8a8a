#include "support/coro_test_support.h"
#include "support/screenshot_support.h"
#include "ui/orvex_theme.h"
#include "ui/orvex_theme_controller.h"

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

} // namespace

TEST(WorkbenchScreenshot, PlaceholderPanelsInLightAndDark)
{
    for (const auto mode : {OrvexThemeController::Mode::Light, OrvexThemeController::Mode::Dark}) {
        const QString suffix = OrvexThemeController::modeName(mode);
        SCOPED_TRACE(suffix.toStdString());
        QCoro::waitFor(OrvexThemeController::instance()->set(mode));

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
        const QImage image = window.grabWindow();
        ASSERT_FALSE(image.isNull());
        image.save(screenshotPath(QStringLiteral("workbench-") + suffix));
        EXPECT_GT(distinctColours(image, 5), 20) << "the frame, the sidebar and the panels render";

        // Light and dark differ where the content pane lies.
        const QColor pane = image.pixelColor(image.width() * 3 / 4, image.height() - 40);
        if (mode == OrvexThemeController::Mode::Dark)
            EXPECT_LT(pane.lightness(), 128) << "a dark content pane";
        else
            EXPECT_GT(pane.lightness(), 128) << "a light content pane";
    }
    QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::System));
}
