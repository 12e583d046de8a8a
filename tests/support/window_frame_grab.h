#pragma once

#include "support/screenshot_support.h"

#include <QImage>
#include <QQuickWindow>
#include <QTest>

// The shown window once it has drawn: a window's first grab can come before its first
// frame, so a nearly blank picture is taken again a few times.
inline QImage grabDrawnWindow(QQuickWindow &window)
{
    QTest::qWait(500);
    QImage image = window.grabWindow();
    for (int tries = 0; tries < 5 && distinctColours(image) <= 8; ++tries) {
        QTest::qWait(300);
        image = window.grabWindow();
    }
    return image;
}
