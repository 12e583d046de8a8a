#pragma once

#include "mobile/mobile_color_scheme.h"

#include "ui/theme/orvex_theme_colors.h"
#include "ui/theme/orvex_theme_data.h"

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The phone layout's brand colour: the seed of its schemes and the primary of every one.
inline constexpr quint32 kMobileBrandColor = 0xFFF89232;

// The Android look's theme for one brightness: its colour scheme, the desktop tokens the
// UI kit's controls read inside it, and what its page, bars, cards, inputs and filled
// buttons draw with.
struct MobileMaterialTheme {
    Q_GADGET
    QML_VALUE_TYPE(mobileMaterialTheme)
    Q_PROPERTY(MobileColorScheme scheme MEMBER scheme CONSTANT)
    Q_PROPERTY(OrvexThemeColors tokens MEMBER tokens CONSTANT)
    Q_PROPERTY(QStringList fontFamilies MEMBER fontFamilies CONSTANT)
    Q_PROPERTY(QColor pageBackground MEMBER pageBackground CONSTANT)
    Q_PROPERTY(QColor appBarBackground MEMBER appBarBackground CONSTANT)
    Q_PROPERTY(QColor appBarForeground MEMBER appBarForeground CONSTANT)
    Q_PROPERTY(QColor navigationBarBackground MEMBER navigationBarBackground CONSTANT)
    Q_PROPERTY(QColor navigationIndicator MEMBER navigationIndicator CONSTANT)
    Q_PROPERTY(QColor navigationLabel MEMBER navigationLabel CONSTANT)
    Q_PROPERTY(QColor navigationSelectedLabel MEMBER navigationSelectedLabel CONSTANT)
    Q_PROPERTY(QColor cardColor MEMBER cardColor CONSTANT)
    Q_PROPERTY(QColor cardBorder MEMBER cardBorder CONSTANT)
    // The highest surface container and the error container, each else its plain colour.
    Q_PROPERTY(QColor containerHighest MEMBER containerHighest CONSTANT)
    Q_PROPERTY(QColor errorFill MEMBER errorFill CONSTANT)
    Q_PROPERTY(QColor inputFill MEMBER inputFill CONSTANT)
    Q_PROPERTY(QColor inputBorder MEMBER inputBorder CONSTANT)
    Q_PROPERTY(QColor inputFocusedBorder MEMBER inputFocusedBorder CONSTANT)
    Q_PROPERTY(QColor buttonColor MEMBER buttonColor CONSTANT)
    Q_PROPERTY(QColor buttonText MEMBER buttonText CONSTANT)

public:
    static constexpr int kNavigationBarHeight = 72;
    static constexpr int kCardRadius = 16;
    static constexpr int kInputRadius = 14;
    static constexpr int kButtonHeight = 52;
    static constexpr int kButtonRadius = 14;

    MobileColorScheme scheme;
    OrvexThemeColors tokens;
    QStringList fontFamilies;
    QColor pageBackground;
    QColor appBarBackground;
    QColor appBarForeground;
    QColor navigationBarBackground;
    QColor navigationIndicator;
    QColor navigationLabel;
    QColor navigationSelectedLabel;
    QColor cardColor;
    QColor cardBorder;
    QColor containerHighest;
    QColor errorFill;
    QColor inputFill;
    QColor inputBorder;
    QColor inputFocusedBorder;
    QColor buttonColor;
    QColor buttonText;
};

// The Android look's theme: the dynamic scheme when the system gives one, else the scheme
// seeded from the brand colour; either way primary is the brand colour, on-primary white
// and surface 0xFF121316 (dark) or 0xFFF8F9FC (light).
MobileMaterialTheme orvexMobileMaterialTheme(OrvexBrightness brightness,
                                             std::optional<MobileColorScheme> dynamicScheme = std::nullopt);

// The iOS look's system colours for one brightness (the standard values of the iOS
// palette), with the brand colour as its tint.
struct MobileIosColors {
    Q_GADGET
    QML_VALUE_TYPE(mobileIosColors)
    Q_PROPERTY(QColor tint MEMBER tint CONSTANT)
    Q_PROPERTY(QColor systemBackground MEMBER systemBackground CONSTANT)
    Q_PROPERTY(QColor secondarySystemBackground MEMBER secondarySystemBackground CONSTANT)
    Q_PROPERTY(QColor label MEMBER label CONSTANT)
    Q_PROPERTY(QColor secondaryLabel MEMBER secondaryLabel CONSTANT)
    Q_PROPERTY(QColor tertiaryLabel MEMBER tertiaryLabel CONSTANT)
    Q_PROPERTY(QColor systemFill MEMBER systemFill CONSTANT)
    Q_PROPERTY(QColor tertiarySystemFill MEMBER tertiarySystemFill CONSTANT)
    Q_PROPERTY(QColor separator MEMBER separator CONSTANT)
    Q_PROPERTY(QColor systemRed MEMBER systemRed CONSTANT)
    Q_PROPERTY(QColor systemGreen MEMBER systemGreen CONSTANT)
    Q_PROPERTY(QColor systemBlue MEMBER systemBlue CONSTANT)

public:
    QColor tint;
    QColor systemBackground;
    QColor secondarySystemBackground;
    QColor label;
    QColor secondaryLabel;
    QColor tertiaryLabel;
    QColor systemFill;
    QColor tertiarySystemFill;
    QColor separator;
    QColor systemRed;
    QColor systemGreen;
    QColor systemBlue;

    static MobileIosColors of(OrvexBrightness brightness);
};

// The frosted glass of the phone views, by the platform's brightness.
struct MobileGlassColors {
    QColor fill;
    QColor border;

    static MobileGlassColors of(OrvexBrightness brightness);
};
