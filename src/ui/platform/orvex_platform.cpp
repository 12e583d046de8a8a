#include "ui/platform/orvex_platform.h"

#include "common/environment.h"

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
    // The phone layout, in either look, can be chosen on Linux; other values are ignored.
    const std::optional<QString> phone = OrvexEnvironment::nonBlank(kPhoneLayoutVariable);
    if (phone == QStringLiteral("ios"))
        return OrvexTargetPlatform::IOS;
    if (phone == QStringLiteral("android"))
        return OrvexTargetPlatform::Android;
    return OrvexTargetPlatform::Linux;
#endif
}
