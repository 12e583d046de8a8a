/*
 * Holds one shared catalog source and hands out shared ownership of it, filling it in late when
 * none was given.
 */
#include "embedded/experience/embedded_catalog_source_handle.h"

#include "embedded/catalog/default_embedded_catalog_source.h"

EmbeddedCatalogSourceHandle::EmbeddedCatalogSourceHandle(QObject *parent)
    : QObject(parent)
{
}

EmbeddedCatalogSourceHandle::EmbeddedCatalogSourceHandle(std::shared_ptr<EmbeddedCatalogSource> source, QObject *parent)
    : QObject(parent),
      source_(std::move(source))
{
}

EmbeddedCatalogSourceHandle::~EmbeddedCatalogSourceHandle() = default;

std::shared_ptr<EmbeddedCatalogSource> EmbeddedCatalogSourceHandle::source()
{
    // A null source given to the second constructor also ends here, since the pointer is tested.
    if (!source_)
        source_ = defaultEmbeddedCatalogSource();
    return source_;
}
