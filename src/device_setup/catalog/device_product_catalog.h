#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The product catalog as views see it: names, pictures and picture sources.
class DeviceProductCatalog : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static DeviceProductCatalog *instance();
    static DeviceProductCatalog *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE QString displayName(const QString &productType) const;
    Q_INVOKABLE QString imageAsset(const QString &productType) const;
    // identifier, displayName, imageAsset, imageFit, imageScale and cardKey of a type.
    Q_INVOKABLE QVariantMap presentation(const QString &productType) const;
    Q_INVOKABLE bool isJetsonRaspberryPiProduct(const QString &productType) const;
    Q_INVOKABLE bool isRemoteProductImage(const QString &source) const;
    // The URL a picture view loads for a picture text.
    Q_INVOKABLE QUrl imageUrl(const QString &source) const;

private:
    explicit DeviceProductCatalog(QObject *parent = nullptr);
};
