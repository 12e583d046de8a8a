#include "products/product_registry.h"

#include "products/unadapted/unadapted_experience.h"

QList<const ProductExperience *> productFamilyExperiences()
{
    // The robot families' plug-ins join here, in the order arm, humanoid, ROS car.
    return {};
}

const ProductExperience &productExperienceFor(const QString &productType)
{
    for (const ProductExperience *experience : productFamilyExperiences()) {
        if (experience->matches(productType))
            return *experience;
    }
    return UnadaptedExperience::instance();
}
