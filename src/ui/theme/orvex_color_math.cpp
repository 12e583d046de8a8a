/*
 * Composites and re-alphas colours in 8-bit integer steps.
 */
#include "ui/theme/orvex_color_math.h"

#include <QtGlobal>

namespace OrvexColorMath {

QColor blend(const QColor &foreground, const QColor &background)
{
    const QRgb fg = foreground.rgba();
    const QRgb bg = background.rgba();
    const int fa = qAlpha(fg);
    if (fa == 0)
        return QColor::fromRgba(bg);
    if (fa == 255)
        return QColor::fromRgba(fg);
    // Background coverage left visible through the foreground, in 0..255*255.
    const int backWeight = qAlpha(bg) * (255 - fa);
    // The result's alpha scaled by 255. White at alpha 128 over opaque black gives 32640 + 32385 =
    // 65025, hence channels of 128 and alpha 255.
    const int outWeight = fa * 255 + backWeight;
    if (outWeight == 0)
        return QColor::fromRgba(0);
    // Adding half the divisor rounds to nearest instead of down.
    auto channel = [&](int f, int b) {
        return int((qint64(f) * fa * 255 + qint64(b) * backWeight + outWeight / 2) / outWeight);
    };
    const int outAlpha = (outWeight + 127) / 255;
    return QColor(channel(qRed(fg), qRed(bg)), channel(qGreen(fg), qGreen(bg)), channel(qBlue(fg), qBlue(bg)),
                  outAlpha);
}

QColor withAlpha(const QColor &color, double opacity)
{
    // Going through rgba() first drops any precision beyond 8 bits; an opacity of 0.5 then becomes
    // alpha 128.
    QColor result = QColor::fromRgba(color.rgba());
    result.setAlpha(qRound(qBound(0.0, opacity, 1.0) * 255.0));
    return result;
}

} // namespace OrvexColorMath
