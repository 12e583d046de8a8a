#pragma once

#include "device_setup/catalog/device_product_presentation.h"
#include "embedded/catalog/embedded_catalog.h"

// How a board product of the boards catalog is shown as a device card: on My Devices,
// on the flight into the boards experience and on the board workbench's sidebar.
DeviceProductPresentation embeddedProductPresentation(const EmbeddedProduct &product);
