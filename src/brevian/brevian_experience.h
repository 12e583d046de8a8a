#pragma once

#include "products/product_experience.h"

// The robot arm's plug-in: BREVIAN and BREVIAN_… product types, the arm's controller
// over its gateway, its overview and its servo-controller panel "上位机".
class BrevianExperience : public ProductExperience {
public:
    static const BrevianExperience &instance();

    bool matches(const QString &productType) const override;
    std::unique_ptr<ProductController> createController(const ProductConnection &connection) const override;
    ProductPanel buildOverview(ProductController *controller, const ProductConnection &connection) const override;
    QString sidebarKey() const override;
    QList<ProductPanel> extraPanels(ProductController *controller, const ProductConnection &connection,
                                    ProductNavigator *navigator) const override;
};
