#include "ui/gallery/orvex_kit_gallery.h"

#include "common/qml_item_factory.h"

#include <QQuickItem>

std::unique_ptr<QQuickItem> createOrvexKitGallery(QQmlEngine &engine, QQuickItem *parent, QString *error)
{
    return createQmlItem(engine, QUrl(QStringLiteral("qrc:/OrvexDeck/OrvexKitGallery.qml")), {}, parent, error);
}
