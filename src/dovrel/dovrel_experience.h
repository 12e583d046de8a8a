#pragma once

#include "products/product_experience.h"

// The humanoid's plug-in: DOVREL and DOVREL_… product types, the humanoid's controller
// over its JSON-RPC server, its overview and its panels.
class DovrelExperience : public ProductExperience {
public:
    static const DovrelExperience &instance();

    bool matches(const QString &productType) const override;
    std::unique_ptr<ProductController> createController(const ProductConnection &connection) const override;
    ProductPanel buildOverview(ProductController *controller, const ProductConnection &connection) const override;
    QString sidebarKey() const override;
    // The humanoid's panels in its order: 遥控, 动作, AI 视觉, AI 语音, 大模型, 传感器, 训练, 设置.
    QList<ProductPanel> extraPanels(ProductController *controller, const ProductConnection &connection,
                                    ProductNavigator *navigator) const override;
};
