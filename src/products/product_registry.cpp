/*
 * Holds the list of family plug-ins and picks one for a product type.
 */
#include "products/product_registry.h"

#include "products/unadapted/unadapted_experience.h"

namespace {

QList<const ProductExperience *> &registeredFamilies()
{
    // Created on first use, so the list exists however early it is registered. It stores bare
    // pointers, and the plug-ins must outlive it.
    static QList<const ProductExperience *> families;
    return families;
}

} // namespace

QList<const ProductExperience *> productFamilyExperiences()
{
    return registeredFamilies();
}

void setProductFamilyExperiences(QList<const ProductExperience *> experiences)
{
    registeredFamilies() = std::move(experiences);
}

const ProductExperience &productExperienceFor(const QString &productType)
{
    for (const ProductExperience *experience : registeredFamilies()) {
        if (experience->matches(productType))
            return *experience;
    }
    return UnadaptedExperience::instance();
}
