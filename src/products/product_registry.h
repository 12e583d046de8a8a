#pragma once

#include "products/product_experience.h"

#include <QList>
#include <QString>

// The plug-in for a device's product type: the first family plug-in that matches it,
// in the registry's order, else UnadaptedExperience.
const ProductExperience &productExperienceFor(const QString &productType);

// The family plug-ins in the order they are asked (the fallback is not among them).
// Empty until the root registers the families it ships: this area cannot see them.
QList<const ProductExperience *> productFamilyExperiences();

// Replaces the family list (the root's start-up; the plug-ins are static objects).
void setProductFamilyExperiences(QList<const ProductExperience *> experiences);
