#include "hub/flight/hero_rects.h"

#include "hub/flight/return_card_search.h"

#include <QJSEngine>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <memory>

namespace {

QQuickItem *findKeyed(QQuickItem *item, const QString &key)
{
    if (!item || !item->isVisible())
        return nullptr;
    // The innermost keyed item wins: a view handed the key for its card (a workbench,
    // an experience) carries it as `heroKey` too, and fills the window.
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        if (QQuickItem *found = findKeyed(child, key))
            return found;
    // A card carries the key as its name, or as its `heroKey` (a chooser's card keeps its
    // own name and takes the hub's key while a flight returns to it).
    const bool keyed = item->objectName() == key || item->property("heroKey").toString() == key;
    if (keyed && item->width() > 0 && item->height() > 0)
        return item;
    return nullptr;
}

QVariant asValue(const std::optional<QRectF> &rect)
{
    return rect ? QVariant(*rect) : QVariant::fromValue(nullptr);
}

// Calls a QML callback with a rectangle or null.
void answer(QPointer<QJSEngine> engine, QJSValue callback, const std::optional<QRectF> &rect)
{
    if (engine && callback.isCallable())
        callback.call({engine->toScriptValue(asValue(rect))});
}

} // namespace

HeroRects::HeroRects(QObject *parent) : QObject(parent) {}

std::optional<QRectF> HeroRects::windowRectOf(QQuickItem *root, const QString &key)
{
    QQuickItem *item = findKeyed(root, key);
    if (!item)
        return std::nullopt;
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

void HeroRects::afterNextFrame(QQuickItem *anchor, std::function<void()> then)
{
    QPointer<QQuickItem> guard(anchor);
    QQuickWindow *window = anchor ? anchor->window() : nullptr;
    if (!window || !window->isVisible()) {
        // Nothing draws: a frame's worth of time stands in for the frame.
        QTimer::singleShot(16, anchor, [guard, then] {
            if (guard)
                then();
        });
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        window, &QQuickWindow::frameSwapped, anchor,
        [guard, then, connection] {
            QObject::disconnect(*connection);
            if (guard)
                then();
        },
        Qt::QueuedConnection);
    window->update();
}

QVariant HeroRects::rectOf(QQuickItem *root, const QString &key) const
{
    return asValue(windowRectOf(root, key));
}

void HeroRects::measureAfterNextFrame(QQuickItem *root, const QString &key, const QJSValue &callback)
{
    QPointer<QQuickItem> guard(root);
    QPointer<QJSEngine> engine(qjsEngine(this));
    afterNextFrame(root, [guard, key, engine, callback] {
        if (guard)
            answer(engine, callback, windowRectOf(guard, key));
    });
}

void HeroRects::seekReturnCard(QQuickItem *root, const QString &key, const QJSValue &stillWanted,
                               const QJSValue &callback)
{
    QPointer<QQuickItem> guard(root);
    ReturnCardSearch search;
    search.afterNextFrame = [guard](std::function<void()> then) {
        if (guard)
            afterNextFrame(guard, std::move(then));
    };
    search.measure = [guard, key] { return windowRectOf(guard, key); };
    search.windowSize = [guard] {
        return guard && guard->window() ? QSizeF(guard->window()->size()) : QSizeF();
    };
    QJSValue wanted = stillWanted;
    search.stillWanted = [guard, wanted]() mutable {
        return guard && (!wanted.isCallable() || wanted.call().toBool());
    };
    QPointer<QJSEngine> engine(qjsEngine(this));
    search.done = [engine, callback](std::optional<QRectF> card) { answer(engine, callback, card); };
    search.start();
}
