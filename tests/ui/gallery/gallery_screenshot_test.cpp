#include "support/coro_test_support.h"
#include "ui/gallery/orvex_kit_gallery.h"
#include "ui/platform/orvex_platform_settings.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

#include <QDir>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

// Renders the UI kit's gallery in a real window (under Xvfb) in the light, dark and
// high-contrast looks and writes a screenshot of each for people to look at.
namespace {

QString screenshotPath(const QString &name)
{
    QDir().mkpath(QStringLiteral(ORVEXDECK_SCREENSHOT_DIR));
    return QDir(QStringLiteral(ORVEXDECK_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png"));
}

int distinctColours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 5)
        for (int x = 0; x < image.width(); x += 5)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

struct Look {
    const char *name;
    OrvexThemeController::Mode mode;
    bool highContrast;
};

QImage renderGallery(const Look &look)
{
    OrvexPlatformSettings::instance()->setHighContrast(look.highContrast);
    QCoro::waitFor(OrvexThemeController::instance()->set(look.mode));
    QQuickWindow window;
    window.resize(1600, 1000);
    QQmlEngine engine;
    QString error;
    auto gallery = createOrvexKitGallery(engine, window.contentItem(), &error);
    EXPECT_TRUE(gallery) << error.toStdString();
    if (!gallery)
        return {};
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The theme's cross-fade and the controls' entry motion settle first.
    EXPECT_TRUE(spinUntil([] { return !OrvexTheme::instance()->transitioning(); }));
    QTest::qWait(400);
    QImage image = window.grabWindow();
    image.save(screenshotPath(QStringLiteral("gallery-") + QString::fromLatin1(look.name)));
    return image;
}

} // namespace

TEST(KitGallery, RendersInTheThreeLooks)
{
    const Look looks[] = {
        {"light", OrvexThemeController::Mode::Light, false},
        {"dark", OrvexThemeController::Mode::Dark, false},
        {"high-contrast", OrvexThemeController::Mode::Light, true},
    };
    QList<QImage> images;
    for (const Look &look : looks) {
        SCOPED_TRACE(look.name);
        const QImage image = renderGallery(look);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(1600, 1000));
        EXPECT_GT(distinctColours(image), 50) << "the controls render content";
        images.append(image);
    }
    EXPECT_NE(images[0], images[1]) << "light and dark differ";
    EXPECT_NE(images[0], images[2]) << "high contrast changes the light look";
    OrvexPlatformSettings::instance()->setHighContrast(false);
    QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::System));
}
