#pragma once

#include <QJSValue>
#include <QObject>
#include <QRectF>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include <QQuickItem>

// Where keyed views sit in the window, measured for the hero flights: an item "carries
// a key" when its objectName or its `heroKey` property is the key.
class HeroRects : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit HeroRects(QObject *parent = nullptr);

    // The window rectangle of the first laid-out, visible item below `root` carrying `key`.
    static std::optional<QRectF> windowRectOf(QQuickItem *root, const QString &key);
    // Runs `then` once the window of `anchor` has drawn its next frame (asking for one).
    static void afterNextFrame(QQuickItem *anchor, std::function<void()> then);

    // The rectangle, or null when nothing carrying the key is laid out.
    Q_INVOKABLE QVariant rectOf(QQuickItem *root, const QString &key) const;
    // callback(rect or null) after the next frame; one attempt.
    Q_INVOKABLE void measureAfterNextFrame(QQuickItem *root, const QString &key, const QJSValue &callback);
    // callback(rect or null) once a card carrying `key` is at least half inside the window,
    // or after 20 frames without one; stillWanted() returning false ends the search silently.
    Q_INVOKABLE void seekReturnCard(QQuickItem *root, const QString &key, const QJSValue &stillWanted,
                                    const QJSValue &callback);
};
