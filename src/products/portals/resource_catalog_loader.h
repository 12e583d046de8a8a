#pragma once

#include "products/portals/resource_catalog.h"

#include <QList>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

// Fetches the course site's catalogue page with an HTTP client of its own and parses it.
// Every failure (network, time limit, status other than 200, a body that is not UTF-8,
// a page without the catalogue) throws ResourceCatalogException.
QCoro::Task<QList<ResourceCatalogCategory>> loadResourceCatalog();

// The same with another time limit (tests of the limit).
QCoro::Task<QList<ResourceCatalogCategory>> loadResourceCatalog(std::chrono::milliseconds limit);

// How portal controllers obtain the catalogue; tests hand in their own.
using ResourceCatalogLoader = std::function<QCoro::Task<QList<ResourceCatalogCategory>>()>;

// "OrvexDeck/1.0 (+<maker's web site>)".
QByteArray resourceCatalogUserAgent();
