#pragma once

#include "products/product_connection.h"

#include <QJSValue>

// The product connection a QML host hands over as a plain object whose members are the
// record's fields by name. Missing texts are empty, a missing presentation is the one
// the catalog gives the product type, and an `sshSession` that is not a
// DeviceSshSessionHandle counts as none.
ProductConnection productConnectionFromScript(const QJSValue &value);
