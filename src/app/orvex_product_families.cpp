#include "app/orvex_product_families.h"

#include "halvek/halvek_experience.h"
#include "products/product_registry.h"

void registerOrvexProductFamilies()
{
    setProductFamilyExperiences({&HalvekExperience::instance()});
}
