#pragma once

#include <QDir>
#include <QImage>
#include <QSet>
#include <QString>

// Screenshot tests write their pictures into the folder their target names with
// ORVEXDECK_SCREENSHOT_DIR.
#ifdef ORVEXDECK_SCREENSHOT_DIR
inline QString screenshotPath(const QString &name)
{
    QDir().mkpath(QStringLiteral(ORVEXDECK_SCREENSHOT_DIR));
    return QDir(QStringLiteral(ORVEXDECK_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png"));
}
#endif

// How many colours a grid of samples, `step` pixels apart, finds: a blank or failed
// rendering finds very few.
inline int distinctColours(const QImage &image, int step = 7)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += step)
        for (int x = 0; x < image.width(); x += step)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

#ifdef ORVEXDECK_SCREENSHOT_DIR
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

// Saves the window's picture under name once its fades have settled; a picture with
// hardly any colours (nothing drawn) fails the test.
inline void saveWindowShot(QQuickWindow &window, const QString &name)
{
    QTest::qWait(400);
    const QImage image = window.grabWindow();
    EXPECT_GT(distinctColours(image), 8) << name.toStdString();
    image.save(screenshotPath(name));
}
#endif
