#pragma once

#include "products/product_experience.h"

// The fallback plug-in for products no family serves: the shared panels and an overview
// explaining that the product has no dedicated functions.
class UnadaptedExperience : public ProductExperience {
public:
    static const UnadaptedExperience &instance();

    // Never chosen by matching; only reached as the fallback.
    bool matches(const QString &productType) const override;
    std::unique_ptr<ProductController> createController(const ProductConnection &connection) const override;
    ProductPanel buildOverview(ProductController *controller, const ProductConnection &connection) const override;
    QString sidebarKey() const override;
};
