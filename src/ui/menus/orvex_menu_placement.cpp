/*
 * Works out where a pop-up menu sits beside its anchor and how large it may be, from estimated row
 * heights rather than a laid-out view. The singleton used by the views normalizes each entry,
 * reduces it to its header and divider flags and hands those to the pure geometry function, whose
 * result goes back as a map. The value lookup normalizes entries the same way, so objects and
 * plain maps compare alike.
 */
#include "ui/menus/orvex_menu_placement.h"

#include "common/qml_singleton.h"
#include "ui/menus/orvex_menu_entry.h"

#include <QJSValue>

#include <algorithm>

namespace OrvexMenuGeometry {

// An empty list still counts both insets, 10 in all. A header, a plain row and a row with a
// divider add 28 + 34 + 41, giving 113.
double naturalHeight(const std::vector<EntryShape> &entries)
{
    double height = 2 * kListInset;
    for (const EntryShape &entry : entries) {
        height += entry.header ? kHeaderHeight : kRowHeight;
        if (entry.dividerBefore)
            height += kDividerHeight;
    }
    return height;
}

Placement place(const QRectF &anchor, const QSizeF &window, const std::vector<EntryShape> &entries,
                double preferredWidth)
{
    const double w = window.width();
    const double h = window.height();
    Placement placement;
    placement.width = std::max(0.0, std::min(preferredWidth, w - 2 * kWindowMargin));
    placement.maxHeight = std::max(0.0, h - 2 * kWindowMargin);
    placement.estimatedHeight = std::max(0.0, std::min(naturalHeight(entries), h - 2 * kWindowMargin));

    // The max keeps the upper bound from falling below the lower one, as std::clamp requires. In a
    // window 400 wide a menu of 220 gets a rightmost of 172, so an anchor at 300 is pulled left to
    // 172.
    const double rightmost = std::max(kWindowMargin, w - placement.width - kWindowMargin);
    placement.left = std::clamp(anchor.left(), kWindowMargin, rightmost);

    const double below = anchor.bottom() + kAnchorGap;
    if (below + placement.estimatedHeight <= h - kWindowMargin) {
        placement.top = below;
    } else {
        // With h = 600, an anchor from 500 to 530 and an estimate of 113, opening below would end
        // at 648, past 592, so top becomes 500 - 113 - 5 = 382. With too little room above as
        // well, the clamp holds top at the margin and the menu may cover its anchor.
        const double lowest = std::max(kWindowMargin, h - placement.estimatedHeight - kWindowMargin);
        placement.top = std::clamp(anchor.top() - placement.estimatedHeight - kAnchorGap, kWindowMargin, lowest);
    }
    return placement;
}

} // namespace OrvexMenuGeometry

OrvexMenuLayout::OrvexMenuLayout(QObject *parent) : QObject(parent) {}

OrvexMenuLayout *OrvexMenuLayout::instance()
{
    static auto *layout = new OrvexMenuLayout();
    return layout;
}

OrvexMenuLayout *OrvexMenuLayout::create(QQmlEngine *, QJSEngine *)
{
    return shareSingletonWithQml(instance());
}

QVariantMap OrvexMenuLayout::place(const QRectF &anchor, const QSizeF &window, const QVariantList &entries,
                                   double preferredWidth) const
{
    std::vector<OrvexMenuGeometry::EntryShape> shapes;
    for (const QVariant &entry : entries) {
        const QVariantMap full = OrvexMenuEntry::normalized(entry);
        shapes.push_back({full.value(QStringLiteral("header")).toBool(),
                          full.value(QStringLiteral("dividerBefore")).toBool()});
    }
    const auto placement = OrvexMenuGeometry::place(anchor, window, shapes, preferredWidth);
    return {{QStringLiteral("left"), placement.left},
            {QStringLiteral("top"), placement.top},
            {QStringLiteral("width"), placement.width},
            {QStringLiteral("estimatedHeight"), placement.estimatedHeight},
            {QStringLiteral("maxHeight"), placement.maxHeight}};
}

QVariantList OrvexMenuLayout::normalized(const QVariantList &entries) const
{
    return OrvexMenuEntry::normalizedList(entries);
}

int OrvexMenuLayout::indexOfValue(const QVariantList &entries, const QVariant &value) const
{
    QVariant wanted = value;
    // A value coming from QML may still be wrapped in a QJSValue, which would not compare equal to
    // an entry's plain value.
    if (wanted.metaType() == QMetaType::fromType<QJSValue>())
        wanted = wanted.value<QJSValue>().toVariant();
    // No selection matches nothing, not even an entry that has no value itself.
    if (!wanted.isValid() || wanted.isNull())
        return -1;
    for (int i = 0; i < entries.size(); ++i) {
        const QVariant candidate = OrvexMenuEntry::normalized(entries.at(i)).value(QStringLiteral("value"));
        if (candidate == wanted)
            return i;
    }
    return -1;
}
