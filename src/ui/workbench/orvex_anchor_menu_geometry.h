#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The anchor menu's panel as it unfolds out of its anchor: t runs from 0 (a circle the
// size of the anchor) to 1 (the open menu, 196 wide).
struct OrvexAnchorMenuGeometry {
    static constexpr double kOpenWidth = 196;
    static constexpr double kRowHeight = 34;
    static constexpr double kVerticalPadding = 6;
    static constexpr double kGapAboveAnchor = 8;

    double menuHeight = 0;
    double width = 0;
    double height = 0;
    double radius = 0;
    double panelOpacity = 0;
    double contentOpacity = 0;
    double contentOffset = 0;

    static double menuHeightFor(int entryCount);
    static OrvexAnchorMenuGeometry at(double t, double anchorSize, int entryCount);
};

// The geometry as the menu view binds to it.
class OrvexAnchorMenuMath : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static OrvexAnchorMenuMath *create(QQmlEngine *, QJSEngine *);

    // Keys: menuHeight, width, height, radius, panelOpacity, contentOpacity, contentOffset.
    Q_INVOKABLE QVariantMap at(double t, double anchorSize, int entryCount) const;

private:
    using QObject::QObject;
};
