#pragma once

#include "embedded/catalog/embedded_catalog.h"

#include <QByteArray>
#include <qcoro/qcorotask.h>

// Where the boards catalog and the bytes of its firmware segments come from.
class EmbeddedCatalogSource {
public:
    virtual ~EmbeddedCatalogSource();

    virtual QCoro::Task<EmbeddedCatalogPtr> loadCatalog() = 0;
    // Fails with EmbeddedFirmwareUnavailableException when the bytes cannot be had.
    virtual QCoro::Task<QByteArray> loadFirmwareSegment(EmbeddedFirmwareSegment segment) = 0;
};
