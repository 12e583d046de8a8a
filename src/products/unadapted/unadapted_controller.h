#pragma once

#include "products/product_controller.h"

// The controller of a product no plug-in serves: no state, it never notifies.
class UnadaptedController : public ProductController {
    Q_OBJECT

public:
    using ProductController::ProductController;
};
