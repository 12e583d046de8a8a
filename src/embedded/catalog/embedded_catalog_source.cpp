/*
 * Defines the interface's virtual destructor out of line, defaulted.
 */
#include "embedded/catalog/embedded_catalog_source.h"

EmbeddedCatalogSource::~EmbeddedCatalogSource() = default;
