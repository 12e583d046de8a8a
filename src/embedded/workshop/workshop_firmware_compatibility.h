#pragma once

#include "embedded/catalog/embedded_catalog.h"
#include "embedded/workshop/workshop_firmware.h"

// Whether a workshop firmware fits a board product. Only `compatible` and
// `legacyCompatible` may be flashed.
enum class WorkshopFirmwareCompatibility { unsupportedChip, chipMismatch, legacyCompatible, productMismatch, compatible };

WorkshopFirmwareCompatibility workshopFirmwareCompatibility(const WorkshopFirmware &firmware,
                                                            const EmbeddedProduct &product);

inline bool isWorkshopFirmwareFlashable(WorkshopFirmwareCompatibility compatibility)
{
    return compatibility == WorkshopFirmwareCompatibility::compatible
        || compatibility == WorkshopFirmwareCompatibility::legacyCompatible;
}
