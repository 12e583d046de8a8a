/*
 * Passes the message to the base exception and keeps the kind and address for handlers to read.
 */
#include "products/portals/resource_catalog_exception.h"

ResourceCatalogException::ResourceCatalogException(Kind kind, QString message, QUrl address)
    : OrvexException(std::move(message))
    , kind_(kind)
    , address_(std::move(address))
{
}

QString ResourceCatalogException::className() const { return QStringLiteral("ResourceCatalogException"); }
