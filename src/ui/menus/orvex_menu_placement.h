#pragma once

#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

class QJSEngine;
class QQmlEngine;

// Where a pop-up menu goes next to its anchor. Pure functions of their arguments.
namespace OrvexMenuGeometry {

inline constexpr double kWindowMargin = 8;
inline constexpr double kAnchorGap = 5;
inline constexpr double kListInset = 5;
inline constexpr double kRowHeight = 34;
inline constexpr double kHeaderHeight = 28;
// A 1-pixel line with 3 pixels above and below.
inline constexpr double kDividerHeight = 7;
inline constexpr double kDefaultWidth = 220;

struct EntryShape {
    bool header = false;
    bool dividerBefore = false;
};

struct Placement {
    double left = 0;
    double top = 0;
    double width = 0;
    // The surface's natural height, limited to the window less the margins.
    double estimatedHeight = 0;
    // The most the surface may take; beyond it the list scrolls.
    double maxHeight = 0;
};

// The surface's natural height: list insets, rows, headers and dividers.
double naturalHeight(const std::vector<EntryShape> &entries);

// anchor: in window coordinates. The menu is at most the window less 16 wide, stays 8
// inside the window's edges, opens 5 below the anchor when it then ends at least 8
// above the window's bottom, and otherwise above the anchor.
Placement place(const QRectF &anchor, const QSizeF &window, const std::vector<EntryShape> &entries,
                double preferredWidth = kDefaultWidth);

} // namespace OrvexMenuGeometry

// Menu rules for the views: placement, entry defaults, and which entry a select shows.
class OrvexMenuLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static OrvexMenuLayout *instance();
    static OrvexMenuLayout *create(QQmlEngine *, QJSEngine *);

    // { left, top, width, estimatedHeight, maxHeight }.
    Q_INVOKABLE QVariantMap place(const QRectF &anchor, const QSizeF &window, const QVariantList &entries,
                                  double preferredWidth = OrvexMenuGeometry::kDefaultWidth) const;
    // Entries with every member present (OrvexMenuEntry objects or JS objects).
    Q_INVOKABLE QVariantList normalized(const QVariantList &entries) const;
    // The first entry whose value equals `value`, or -1.
    Q_INVOKABLE int indexOfValue(const QVariantList &entries, const QVariant &value) const;

private:
    explicit OrvexMenuLayout(QObject *parent = nullptr);
};
