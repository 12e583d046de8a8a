#pragma once

#include "embedded/catalog/embedded_catalog_source.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The boards catalog source as the views take it. The application root hands in its
// one source; a handle made in QML without one takes the application's own choice
// (defaultEmbeddedCatalogSource) at its first use.
class EmbeddedCatalogSourceHandle : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit EmbeddedCatalogSourceHandle(QObject *parent = nullptr);
    explicit EmbeddedCatalogSourceHandle(std::shared_ptr<EmbeddedCatalogSource> source, QObject *parent = nullptr);
    ~EmbeddedCatalogSourceHandle() override;

    std::shared_ptr<EmbeddedCatalogSource> source();

private:
    std::shared_ptr<EmbeddedCatalogSource> source_;
};
