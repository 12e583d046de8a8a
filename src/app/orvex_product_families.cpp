/*
 * Gathers the shared instances of three product families into one ordered list and registers them
 * in a single call.
 */
#include "app/orvex_product_families.h"

#include "brevian/brevian_experience.h"
#include "dovrel/dovrel_experience.h"
#include "halvek/halvek_experience.h"
#include "products/product_registry.h"

void registerOrvexProductFamilies()
{
    setProductFamilyExperiences({&BrevianExperience::instance(), &DovrelExperience::instance(), &HalvekExperience::instance()});
}
