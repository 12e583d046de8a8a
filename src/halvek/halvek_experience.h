#pragma once

#include "products/product_experience.h"

// The ROS car's plug-in: HALVEK and HALVEK_… product types, the car's controller, its
// overview and the drive and examples panels. The car's ROS 2 workspace lives in the
// home folder of the robot's user, the Jetson family's default login.
class HalvekExperience : public ProductExperience {
public:
    explicit HalvekExperience(QString robotUser);
    // The plug-in with the shipped default login's user.
    static const HalvekExperience &instance();

    bool matches(const QString &productType) const override;
    std::unique_ptr<ProductController> createController(const ProductConnection &connection) const override;
    ProductPanel buildOverview(ProductController *controller, const ProductConnection &connection) const override;
    QString sidebarKey() const override;
    QList<ProductPanel> extraPanels(ProductController *controller, const ProductConnection &connection,
                                    ProductNavigator *navigator) const override;

    QString homeFolder() const { return QStringLiteral("/home/") + robotUser_; }

private:
    QString robotUser_;
};
