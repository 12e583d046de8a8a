#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The platforms whose layout the root can show.
enum class OrvexTargetPlatform { Android, Fuchsia, IOS, Linux, MacOS, Windows };

// macOS, Windows and Linux use the desktop layout; the others the phone layout.
bool isDesktopTargetPlatform(OrvexTargetPlatform platform);

// The platform whose layout this process shows: the one it runs on, except that on
// Linux ORVEXDECK_PHONE_LAYOUT=ios or =android answers IOS or Android (the phone
// layout in that look, for root, theme and views alike).
OrvexTargetPlatform runningTargetPlatform();

inline constexpr const char *kPhoneLayoutVariable = "ORVEXDECK_PHONE_LAYOUT";

// The look screens adapt to; the desktop layout always passes MacOS.
// OrvexSurfaceMaterial: the two kinds of glass surface.
namespace OrvexStyle {
Q_NAMESPACE
QML_NAMED_ELEMENT(OrvexStyle)
enum class OrvexPlatformStyle { MacOS };
Q_ENUM_NS(OrvexPlatformStyle)
enum class OrvexSurfaceMaterial { Content, Sidebar };
Q_ENUM_NS(OrvexSurfaceMaterial)
} // namespace OrvexStyle
using OrvexPlatformStyle = OrvexStyle::OrvexPlatformStyle;
using OrvexSurfaceMaterial = OrvexStyle::OrvexSurfaceMaterial;
