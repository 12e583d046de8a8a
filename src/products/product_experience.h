#pragma once

#include "products/product_connection.h"
#include "products/product_controller.h"
#include "products/product_panel.h"

#include <QList>
#include <QString>

#include <memory>

class ProductNavigator;

// A product plug-in: specialises the device workbench for one product family. Instances
// are constant and stateless, one per family; the workbench owns the controller a
// plug-in makes.
class ProductExperience {
public:
    virtual ~ProductExperience() = default;

    virtual bool matches(const QString &productType) const = 0;
    virtual std::unique_ptr<ProductController> createController(const ProductConnection &connection) const = 0;
    // The overview's view and its properties (title and icon are the shared ones).
    virtual ProductPanel buildOverview(ProductController *controller, const ProductConnection &connection) const = 0;
    virtual QString sidebarKey() const = 0;
    // The family's own panels, after the shared ones.
    virtual QList<ProductPanel> extraPanels(ProductController *controller, const ProductConnection &connection,
                                            ProductNavigator *navigator) const;

    // Overview, remote connection, then for the Jetson/Raspberry-Pi family "Code" and
    // "OrvexCode AI", then the family's panels.
    QList<ProductPanel> panels(ProductController *controller, const ProductConnection &connection,
                               ProductNavigator *navigator) const;
};
