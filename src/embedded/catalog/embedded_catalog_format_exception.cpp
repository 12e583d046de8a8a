/*
 * Gives the exception its own class name through the className() override.
 */
#include "embedded/catalog/embedded_catalog_format_exception.h"

QString EmbeddedCatalogFormatException::className() const
{
    return QStringLiteral("EmbeddedCatalogFormatException");
}
