/*
 * Implements the plug-in used when no family matches: one shared instance, a controller without
 * behaviour and an overview fed with the device's name and host.
 */
#include "products/unadapted/unadapted_experience.h"

#include "products/unadapted/unadapted_controller.h"

const UnadaptedExperience &UnadaptedExperience::instance()
{
    // The registry hands out a reference to this object, which lives until the program ends.
    static const UnadaptedExperience experience;
    return experience;
}

bool UnadaptedExperience::matches(const QString &) const { return false; }

std::unique_ptr<ProductController> UnadaptedExperience::createController(const ProductConnection &) const
{
    return std::make_unique<UnadaptedController>();
}

ProductPanel UnadaptedExperience::buildOverview(ProductController *, const ProductConnection &connection) const
{
    // Title and icon stay unset because ProductExperience::panels() fills them in.
    ProductPanel overview;
    overview.view = QUrl(QStringLiteral("qrc:/OrvexDeck/UnadaptedOverviewPanel.qml"));
    overview.properties = QVariantMap{
        {QStringLiteral("displayName"), connection.presentation.displayName},
        {QStringLiteral("host"), connection.host},
    };
    return overview;
}

QString UnadaptedExperience::sidebarKey() const { return QStringLiteral("unadapted-workbench-sidebar"); }
