#include "embedded/workshop/workshop_firmware_compatibility.h"

#include <algorithm>

WorkshopFirmwareCompatibility workshopFirmwareCompatibility(const WorkshopFirmware &firmware,
                                                            const EmbeddedProduct &product)
{
    if (!firmware.flashSupported())
        return WorkshopFirmwareCompatibility::unsupportedChip;

    // The chip texts are compared as written, only without case: a target whose chip
    // carries blanks does not match. A target counts when this application can flash
    // its chip, whether or not the catalog lists firmware for it: the boards whose
    // firmware no catalog carries take any image of their chip.
    const QString chip = firmware.chip.toLower();
    const bool chipFits = std::any_of(product.targets.begin(), product.targets.end(), [&](const EmbeddedFlashTargetPtr &target) {
        return target->chipFamily().has_value() && target->chip.toLower() == chip;
    });
    if (!chipFits)
        return WorkshopFirmwareCompatibility::chipMismatch;
    if (!firmware.hasProductTargets())
        return WorkshopFirmwareCompatibility::legacyCompatible;
    return firmware.productIds.contains(product.id) ? WorkshopFirmwareCompatibility::compatible
                                                    : WorkshopFirmwareCompatibility::productMismatch;
}
