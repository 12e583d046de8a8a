#pragma once

#include "embedded/catalog/embedded_catalog.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>

// The hub's way to every product of the boards catalog, handed from the root (which owns
// the catalog source) through QML to the hub.
class EmbeddedProductsLoader : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application root")
public:
    using Load = std::function<QCoro::Task<QList<EmbeddedProductPtr>>()>;

    explicit EmbeddedProductsLoader(Load load, QObject *parent = nullptr) : QObject(parent), load_(std::move(load)) {}

    QCoro::Task<QList<EmbeddedProductPtr>> load() const { return load_(); }

private:
    Load load_;
};
