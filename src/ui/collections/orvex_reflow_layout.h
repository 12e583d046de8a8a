#pragma once

#include <QObject>
#include <QRectF>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QJSEngine;
class QQmlEngine;

// How a reflow grid places its tiles in a given width.
struct OrvexReflowLayout {
    struct Params {
        double width = 0;
        int itemCount = 0;
        double itemHeight = 0;
        std::optional<double> itemWidth; // none: tiles stretch to share the width
        double minItemWidth = 0;
        int maxColumns = 1;
        double spacing = 0;
        double runSpacing = 0;
    };

    int columns = 1;
    double tileWidth = 0;
    int rows = 1;
    double height = 0;
    double itemHeight = 0;
    double spacing = 0;
    double runSpacing = 0;

    static OrvexReflowLayout compute(const Params &params);

    // The box of slot i (rows start at the left edge).
    QRectF slot(int index) const;
};

// The layout rule as the grid view calls it.
class OrvexReflowMath : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static OrvexReflowMath *create(QQmlEngine *, QJSEngine *);

    // itemWidth below zero means none. Gives columns, tileWidth, rows and height.
    Q_INVOKABLE QVariantMap layout(double width, int itemCount, double itemHeight, double itemWidth,
                                   double minItemWidth, int maxColumns, double spacing, double runSpacing) const;

private:
    using QObject::QObject;
};
