#include "ui/controls/orvex_content_box.h"

#include <algorithm>

OrvexContentBox::OrvexContentBox(QQuickItem *parent) : QQuickItem(parent) {}

void OrvexContentBox::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemChildAddedChange) {
        connect(value.item, &QQuickItem::implicitWidthChanged, this, &OrvexContentBox::measure);
        connect(value.item, &QQuickItem::implicitHeightChanged, this, &OrvexContentBox::measure);
        measure();
    } else if (change == ItemChildRemovedChange) {
        disconnect(value.item, nullptr, this, nullptr);
        measure();
    }
    QQuickItem::itemChange(change, value);
}

void OrvexContentBox::measure()
{
    qreal width = 0;
    qreal height = 0;
    for (const QQuickItem *child : childItems()) {
        width = std::max(width, child->implicitWidth());
        height = std::max(height, child->implicitHeight());
    }
    setImplicitSize(width, height);
}
