/*
 * Supplies the class name that this exception type reports.
 */
#include "products/products_exception.h"

QString ProductsException::className() const { return QStringLiteral("ProductsException"); }
