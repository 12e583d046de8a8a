#pragma once

#include "products/product_experience.h"

#include <QList>
#include <QString>

// The plug-in for a device's product type: the first family plug-in that matches it,
// in the registry's order, else UnadaptedExperience.
const ProductExperience &productExperienceFor(const QString &productType);

// The family plug-ins in the order they are asked (the fallback is not among them).
QList<const ProductExperience *> productFamilyExperiences();
