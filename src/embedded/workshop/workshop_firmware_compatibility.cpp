#include "embedded/workshop/workshop_firmware_compatibility.h"

#include <algorithm>

WorkshopFirmwareCompatibility workshopFirmwareCompatibility(const WorkshopFirmware &firmware,
                                                            const EmbeddedProduct &product)
{
    if (!firmware.flashSupported())
        return WorkshopFirmwareCompatibility::unsupportedChip;

    // The chip texts are compared as written, only without case: a target whose chip
    // carries blanks does not match.
    const QString chip = firmware.chip.toLower();
    const bool chipFits = std::any_of(product.targets.begin(), product.targets.end(), [&](const EmbeddedFlashTargetPtr &target) {
        return target->flashSupported() && target->chip.toLower() == chip;
    });
    if (!chipFits)
        return WorkshopFirmwareCompatibility::chipMismatch;
    if (!firmware.hasProductTargets())
        return WorkshopFirmwareCompatibility::legacyCompatible;
    return firmware.productIds.contains(product.id) ? WorkshopFirmwareCompatibility::compatible
                                                    : WorkshopFirmwareCompatibility::productMismatch;
}
