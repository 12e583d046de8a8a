#pragma once

#include "support/screenshot_support.h"

#include <QQuickWindow>
#include <QRect>
#include <QTest>
#include <gtest/gtest.h>

// Saves the phone window (or the given area of it) as build/screenshots/<name>.png once
// fades, page motion and pictures have had `settleMs` to settle; the picture must show a
// drawn screen.
inline void shootPhoneScreen(QQuickWindow &window, const QString &name, int settleMs = 700, QRect area = {})
{
    QTest::qWait(settleMs);
    QImage picture = window.grabWindow();
    if (!area.isNull())
        picture = picture.copy(area);
    EXPECT_GE(distinctColours(picture, 5), 20) << name.toStdString();
    EXPECT_TRUE(picture.save(screenshotPath(name)));
}
