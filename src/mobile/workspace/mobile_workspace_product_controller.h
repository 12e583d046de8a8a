#pragma once

#include "mobile/devices/mobile_connected_device.h"

class ProductController;
class QObject;

// The robot controls of the device when its product has them (an arm or a humanoid),
// else none. The workspace creates it with its other tools and disposes it last.
ProductController *makeMobileWorkspaceProductController(const MobileConnectedDevice &device, QObject *parent);
