/*
 * Turns a panel into a map for the view.
 */
#include "products/product_panel.h"

QVariantMap ProductPanel::toEntry() const
{
    // An empty iconBuilder becomes an invalid QVariant, not an empty URL.
    return QVariantMap{
        {QStringLiteral("label"), title},
        {QStringLiteral("icon"), icon},
        {QStringLiteral("iconBuilder"), iconBuilder.isEmpty() ? QVariant() : QVariant(iconBuilder)},
        {QStringLiteral("key"), QStringLiteral("product-panel-") + title},
        {QStringLiteral("view"), view},
        {QStringLiteral("properties"), properties},
    };
}
