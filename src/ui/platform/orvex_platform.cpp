#include "ui/platform/orvex_platform.h"

bool isDesktopTargetPlatform(OrvexTargetPlatform platform)
{
    switch (platform) {
    case OrvexTargetPlatform::MacOS:
    case OrvexTargetPlatform::Windows:
    case OrvexTargetPlatform::Linux:
        return true;
    case OrvexTargetPlatform::Android:
    case OrvexTargetPlatform::Fuchsia:
    case OrvexTargetPlatform::IOS:
        return false;
    }
    return false;
}

OrvexTargetPlatform runningTargetPlatform()
{
#if defined(Q_OS_MACOS)
    return OrvexTargetPlatform::MacOS;
#elif defined(Q_OS_WIN)
    return OrvexTargetPlatform::Windows;
#elif defined(Q_OS_ANDROID)
    return OrvexTargetPlatform::Android;
#elif defined(Q_OS_IOS)
    return OrvexTargetPlatform::IOS;
#else
    return OrvexTargetPlatform::Linux;
#endif
}
