/*
 * Defines the catalog source's destructor out of line, with default behaviour.
 */
#include "embedded/embedded_catalog_source.h"

EmbeddedCatalogSource::~EmbeddedCatalogSource() = default;
