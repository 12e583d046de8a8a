/*
 * Filters the events of the window that holds the item and compares each press with the item's
 * area. Both setItem() and the item's windowChanged signal lead to rewatch(), which keeps the
 * filter on one window at most. The filter stays installed while inactive; active_ is tested for
 * each event instead.
 */
#include "ui/text/orvex_outside_press_watcher.h"

#include <QMouseEvent>
#include <QQuickWindow>
#include <QTouchEvent>

OrvexOutsidePressWatcher::OrvexOutsidePressWatcher(QObject *parent) : QObject(parent) {}

OrvexOutsidePressWatcher::~OrvexOutsidePressWatcher()
{
    if (window_)
        window_->removeEventFilter(this);
}

void OrvexOutsidePressWatcher::setItem(QQuickItem *item)
{
    if (item_ == item)
        return;
    if (item_)
        disconnect(windowConnection_);
    item_ = item;
    // An item can be set before it has a window and can move to another one later, so the filter
    // has to follow it.
    if (item_)
        windowConnection_ = connect(item_, &QQuickItem::windowChanged, this, [this] { rewatch(); });
    rewatch();
    Q_EMIT itemChanged();
}

void OrvexOutsidePressWatcher::setActive(bool active)
{
    if (active_ == active)
        return;
    active_ = active;
    Q_EMIT activeChanged();
}

void OrvexOutsidePressWatcher::rewatch()
{
    QQuickWindow *window = item_ ? item_->window() : nullptr;
    if (window_ == window)
        return;
    if (window_)
        window_->removeEventFilter(this);
    window_ = window;
    if (window_)
        window_->installEventFilter(this);
}

bool OrvexOutsidePressWatcher::eventFilter(QObject *, QEvent *event)
{
    // A hidden item reports nothing, even while active.
    if (!active_ || !item_ || !item_->isVisible())
        return false;
    QPointF scenePosition;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        scenePosition = static_cast<QMouseEvent *>(event)->scenePosition();
        break;
    case QEvent::TouchBegin: {
        const auto *touch = static_cast<QTouchEvent *>(event);
        // first() needs at least one point. Only that first point decides whether the touch was
        // outside.
        if (touch->points().isEmpty())
            return false;
        scenePosition = touch->points().first().scenePosition();
        break;
    }
    default:
        return false;
    }
    // contains() expects the item's own coordinates; mapping from the scene also accounts for its
    // position, scale and rotation.
    const QPointF local = item_->mapFromScene(scenePosition);
    if (!item_->contains(local))
        Q_EMIT pressedOutside();
    return false;
}
