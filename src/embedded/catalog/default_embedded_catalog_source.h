#pragma once

#include "embedded/catalog/embedded_catalog_source.h"

#include <memory>

// The application's boards catalog source, chosen once per run: the built-in catalog
// with a firmware folder when ORVEXDECK_EMBEDDED_FIRMWARE_ROOT is set (or under the
// automated test runner), the online catalog otherwise; wrapped by the local source
// packages when their folder exists at that moment. Never fails.
std::shared_ptr<EmbeddedCatalogSource> defaultEmbeddedCatalogSource();
