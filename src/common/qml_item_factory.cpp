#include "common/qml_item_factory.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

std::unique_ptr<QQuickItem> createQmlItem(QQmlEngine &engine, const QUrl &url, const QVariantMap &properties,
                                          QQuickItem *parent, QString *error)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine, url);
    if (!component.isReady()) {
        // Creating from a component that failed to load crashes inside Qt 6.4.
        if (error)
            *error = component.errorString();
        return nullptr;
    }
    QObject *created = component.createWithInitialProperties(properties);
    auto *item = qobject_cast<QQuickItem *>(created);
    if (!item) {
        if (error)
            *error = component.errorString();
        delete created;
        return nullptr;
    }
    item->setParentItem(parent);
    return std::unique_ptr<QQuickItem>(item);
}
