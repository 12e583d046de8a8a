#pragma once

#include "ui/platform/orvex_platform_settings.h"

// Animations disabled for the scope: every hero flight jumps to its end at once.
class StillMotion {
public:
    StillMotion() { OrvexPlatformSettings::instance()->setDisableAnimations(true); }
    ~StillMotion() { OrvexPlatformSettings::instance()->setDisableAnimations(false); }
    StillMotion(const StillMotion &) = delete;
    StillMotion &operator=(const StillMotion &) = delete;
};
