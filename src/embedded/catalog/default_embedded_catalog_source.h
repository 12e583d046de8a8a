#pragma once

#include "embedded/catalog/embedded_catalog_source.h"

#include <memory>

#include <QString>

#include <optional>

// The application's boards catalog source, chosen once per run: the built-in catalog
// with a firmware folder when ORVEXDECK_EMBEDDED_FIRMWARE_ROOT is set (or under the
// automated test runner, unless an online catalog address is configured), the online
// catalog otherwise, at ORVEXDECK_EMBEDDED_CATALOG_URL when that holds an address with a
// host; wrapped by the local source packages when their folder exists at that moment.
// Never fails.
std::shared_ptr<EmbeddedCatalogSource> defaultEmbeddedCatalogSource();

// ORVEXDECK_EMBEDDED_CATALOG_URL when it holds an address with a host.
std::optional<QString> configuredOnlineCatalogAddress();
