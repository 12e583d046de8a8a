#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// Finds the navigator a page lives in: the nearest MobileNavigator among an item's
// ancestors (a page pushed on a navigator becomes a child of its content).
class MobileNavigation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static MobileNavigation *instance();
    static MobileNavigation *create(QQmlEngine *, QJSEngine *);

    // The nearest MobileNavigator holding `item`, or null.
    Q_INVOKABLE static QQuickItem *nearest(QQuickItem *item);

private:
    explicit MobileNavigation(QObject *parent = nullptr);
};
