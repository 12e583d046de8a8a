/*
 * Walks up the visual parents of a QML item to find the navigator around it.
 */
#include "mobile/page/mobile_navigation.h"

#include "common/qml_singleton.h"

#include <QQuickItem>

MobileNavigation::MobileNavigation(QObject *parent)
    : QObject(parent)
{
}

MobileNavigation *MobileNavigation::instance()
{
    static MobileNavigation *navigation = new MobileNavigation;
    return navigation;
}

MobileNavigation *MobileNavigation::create(QQmlEngine *, QJSEngine *) { return shareSingletonWithQml(instance()); }

QQuickItem *MobileNavigation::nearest(QQuickItem *item)
{
    // The walk starts at the item itself, so a navigator is its own nearest; a null item yields
    // null.
    for (QQuickItem *ancestor = item; ancestor; ancestor = ancestor->parentItem()) {
        if (ancestor->property("mobileNavigator").toBool())
            return ancestor;
    }
    return nullptr;
}
