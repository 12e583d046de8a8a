#pragma once

#include "ui/theme/orvex_theme_data.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// Text styles of the UI kit's own text in the theme's font families, sized in
// logical pixels (QML's font.pixelSize takes whole pixels only; the kit uses 12.5).
//   readonly property var s: OrvexTextStyles.style(12.5, Font.Medium, 0, 1.25)
//   font: s.font; lineHeightMode: Text.FixedHeight; lineHeight: s.lineHeight
class OrvexTextStyles : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static OrvexTextStyles *instance();
    static OrvexTextStyles *create(QQmlEngine *, QJSEngine *);

    // height: line height as a multiple of size; 0 keeps the font's own.
    Q_INVOKABLE OrvexTextStyle style(qreal size, int weight, qreal letterSpacing = 0, qreal height = 0) const;
    Q_INVOKABLE OrvexTextStyle withWeight(const OrvexTextStyle &style, int weight) const;
    // The code font (Menlo and its monospace fallbacks) at a regular weight.
    Q_INVOKABLE OrvexTextStyle monospace(qreal size, qreal height = 0) const;

private:
    explicit OrvexTextStyles(QObject *parent = nullptr);
};
