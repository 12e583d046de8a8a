#pragma once

#include "ui/platform/orvex_platform.h"
#include "ui/theme/orvex_theme_colors.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

enum class OrvexBrightness { Light, Dark };

// One text style of the theme. size is in logical pixels; height is the line height
// as a multiple of size (0: the font's own line spacing).
// In QML: font: style.font; color: style.color; and, when height is set,
// lineHeightMode: Text.FixedHeight; lineHeight: style.lineHeight.
struct OrvexTextStyle {
    Q_GADGET
    QML_VALUE_TYPE(orvexTextStyle)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(qreal size MEMBER size CONSTANT)
    Q_PROPERTY(int weight MEMBER weight CONSTANT)
    Q_PROPERTY(qreal height MEMBER height CONSTANT)
    Q_PROPERTY(qreal letterSpacing MEMBER letterSpacing CONSTANT)
    Q_PROPERTY(qreal lineHeight READ lineHeight CONSTANT)
    Q_PROPERTY(QString fontFamily MEMBER fontFamily CONSTANT)
    Q_PROPERTY(QStringList fontFamilyFallback MEMBER fontFamilyFallback CONSTANT)
    Q_PROPERTY(QFont font READ font CONSTANT)

public:
    QColor color;
    qreal size = 14;
    int weight = QFont::Normal;
    qreal height = 0;
    qreal letterSpacing = 0;
    // Empty: the platform's default text font.
    QString fontFamily;
    // Tried in order for characters the primary family lacks.
    QStringList fontFamilyFallback;

    // Line height in logical pixels; 0 when the style keeps the font's own.
    qreal lineHeight() const { return height > 0 ? size * height : 0; }
    // A font with the primary (or default) family first and the fallbacks after it,
    // sized so that it renders at size logical pixels.
    QFont font() const;

    bool operator==(const OrvexTextStyle &) const = default;
};

struct OrvexTextTheme {
    Q_GADGET
    QML_VALUE_TYPE(orvexTextTheme)
    Q_PROPERTY(OrvexTextStyle displayLarge MEMBER displayLarge CONSTANT)
    Q_PROPERTY(OrvexTextStyle headlineSmall MEMBER headlineSmall CONSTANT)
    Q_PROPERTY(OrvexTextStyle titleLarge MEMBER titleLarge CONSTANT)
    Q_PROPERTY(OrvexTextStyle titleMedium MEMBER titleMedium CONSTANT)
    Q_PROPERTY(OrvexTextStyle bodyLarge MEMBER bodyLarge CONSTANT)
    Q_PROPERTY(OrvexTextStyle bodyMedium MEMBER bodyMedium CONSTANT)
    Q_PROPERTY(OrvexTextStyle bodySmall MEMBER bodySmall CONSTANT)
    Q_PROPERTY(OrvexTextStyle labelLarge MEMBER labelLarge CONSTANT)

public:
    OrvexTextStyle displayLarge;
    OrvexTextStyle headlineSmall;
    OrvexTextStyle titleLarge;
    OrvexTextStyle titleMedium;
    OrvexTextStyle bodyLarge;
    OrvexTextStyle bodyMedium;
    OrvexTextStyle bodySmall;
    OrvexTextStyle labelLarge;

    bool operator==(const OrvexTextTheme &) const = default;
};

// The colour roles the standard controls take their colours from.
struct OrvexColorScheme {
    Q_GADGET
    QML_VALUE_TYPE(orvexColorScheme)
    Q_PROPERTY(bool dark MEMBER dark CONSTANT)
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor onError MEMBER onError CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor onSurface MEMBER onSurface CONSTANT)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant CONSTANT)
    Q_PROPERTY(QColor outline MEMBER outline CONSTANT)
    Q_PROPERTY(QColor outlineVariant MEMBER outlineVariant CONSTANT)
    Q_PROPERTY(QColor surfaceTint MEMBER surfaceTint CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor onBackground MEMBER onBackground CONSTANT)

public:
    bool dark = false;
    QColor primary;
    QColor onPrimary;
    QColor secondary;
    QColor onSecondary;
    QColor error;
    QColor onError;
    QColor surface;
    QColor onSurface;
    QColor onSurfaceVariant;
    QColor outline;
    QColor outlineVariant;
    QColor surfaceTint; // transparent: surfaces are never tinted by elevation
    QColor background;
    QColor onBackground;

    bool operator==(const OrvexColorScheme &) const = default;
};

struct OrvexTooltipTheme {
    Q_GADGET
    QML_VALUE_TYPE(orvexTooltipTheme)
    Q_PROPERTY(qreal horizontalPadding MEMBER horizontalPadding CONSTANT)
    Q_PROPERTY(qreal verticalPadding MEMBER verticalPadding CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor borderColor MEMBER borderColor CONSTANT)
    Q_PROPERTY(qreal borderWidth MEMBER borderWidth CONSTANT)
    Q_PROPERTY(qreal radius MEMBER radius CONSTANT)
    Q_PROPERTY(QColor shadowColor MEMBER shadowColor CONSTANT)
    Q_PROPERTY(qreal shadowOffsetX MEMBER shadowOffsetX CONSTANT)
    Q_PROPERTY(qreal shadowOffsetY MEMBER shadowOffsetY CONSTANT)
    Q_PROPERTY(qreal shadowBlur MEMBER shadowBlur CONSTANT)
    Q_PROPERTY(qreal shadowSpread MEMBER shadowSpread CONSTANT)
    Q_PROPERTY(OrvexTextStyle textStyle MEMBER textStyle CONSTANT)
    Q_PROPERTY(int waitDuration MEMBER waitDuration CONSTANT)

public:
    qreal horizontalPadding = 10;
    qreal verticalPadding = 6;
    QColor background;
    QColor borderColor;
    qreal borderWidth = 1;
    qreal radius = 8;
    QColor shadowColor;
    qreal shadowOffsetX = 0;
    qreal shadowOffsetY = 4;
    qreal shadowBlur = 14;
    qreal shadowSpread = 0;
    OrvexTextStyle textStyle;
    int waitDuration = 300; // ms the pointer rests before the tooltip shows

    bool operator==(const OrvexTooltipTheme &) const = default;
};

struct OrvexDialogTheme {
    Q_GADGET
    QML_VALUE_TYPE(orvexDialogTheme)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(qreal elevation MEMBER elevation CONSTANT)
    Q_PROPERTY(qreal radius MEMBER radius CONSTANT)
    Q_PROPERTY(QColor borderColor MEMBER borderColor CONSTANT)
    Q_PROPERTY(qreal borderWidth MEMBER borderWidth CONSTANT)
    Q_PROPERTY(OrvexTextStyle titleStyle MEMBER titleStyle CONSTANT)
    Q_PROPERTY(OrvexTextStyle contentStyle MEMBER contentStyle CONSTANT)

public:
    QColor background;
    qreal elevation = 0;
    qreal radius = 10;
    QColor borderColor; // drawn inside the edge
    qreal borderWidth = 1;
    OrvexTextStyle titleStyle;
    OrvexTextStyle contentStyle;

    bool operator==(const OrvexDialogTheme &) const = default;
};

// The application theme for one brightness: colour scheme, typography, fonts and
// the look of the standard surfaces, plus the colour tokens it was built from.
struct OrvexThemeData {
    Q_GADGET
    QML_VALUE_TYPE(orvexThemeData)
    Q_PROPERTY(bool dark MEMBER dark CONSTANT)
    Q_PROPERTY(OrvexThemeColors colors MEMBER colors CONSTANT)
    Q_PROPERTY(OrvexColorScheme colorScheme MEMBER colorScheme CONSTANT)
    Q_PROPERTY(OrvexTextTheme textTheme MEMBER textTheme CONSTANT)
    Q_PROPERTY(QString fontFamily MEMBER fontFamily CONSTANT)
    Q_PROPERTY(QStringList fontFamilyFallback MEMBER fontFamilyFallback CONSTANT)
    Q_PROPERTY(QColor canvasColor MEMBER canvasColor CONSTANT)
    Q_PROPERTY(QColor pageBackground MEMBER pageBackground CONSTANT)
    Q_PROPERTY(QColor cardColor MEMBER cardColor CONSTANT)
    Q_PROPERTY(QColor dividerColor MEMBER dividerColor CONSTANT)
    Q_PROPERTY(QColor shadowColor MEMBER shadowColor CONSTANT)
    Q_PROPERTY(QColor hoverColor MEMBER hoverColor CONSTANT)
    Q_PROPERTY(QColor focusColor MEMBER focusColor CONSTANT)
    Q_PROPERTY(QColor highlightColor MEMBER highlightColor CONSTANT)
    Q_PROPERTY(QColor splashColor MEMBER splashColor CONSTANT)
    Q_PROPERTY(bool splashEnabled MEMBER splashEnabled CONSTANT)
    Q_PROPERTY(QColor filledButtonBackground MEMBER filledButtonBackground CONSTANT)
    Q_PROPERTY(QColor filledButtonForeground MEMBER filledButtonForeground CONSTANT)
    Q_PROPERTY(QColor progressIndicatorColor MEMBER progressIndicatorColor CONSTANT)
    Q_PROPERTY(QColor cursorColor MEMBER cursorColor CONSTANT)
    Q_PROPERTY(QColor selectionColor MEMBER selectionColor CONSTANT)
    Q_PROPERTY(QColor selectionHandleColor MEMBER selectionHandleColor CONSTANT)
    Q_PROPERTY(OrvexTooltipTheme tooltip MEMBER tooltip CONSTANT)
    Q_PROPERTY(OrvexDialogTheme dialog MEMBER dialog CONSTANT)

public:
    bool dark = false;
    OrvexTargetPlatform platform = OrvexTargetPlatform::MacOS;
    // The theme's one extension: the tokens everything else here was derived from.
    OrvexThemeColors colors;
    OrvexColorScheme colorScheme;
    OrvexTextTheme textTheme;
    // Empty: the platform's default text font.
    QString fontFamily;
    QStringList fontFamilyFallback;
    QColor canvasColor;
    QColor pageBackground;
    QColor cardColor;
    QColor dividerColor;
    QColor shadowColor;
    QColor hoverColor;
    QColor focusColor;
    QColor highlightColor;
    QColor splashColor;
    bool splashEnabled = false; // no ink ripples anywhere
    QColor filledButtonBackground;
    QColor filledButtonForeground;
    QColor progressIndicatorColor;
    QColor cursorColor;
    QColor selectionColor;
    QColor selectionHandleColor;
    OrvexTooltipTheme tooltip;
    OrvexDialogTheme dialog;

    // The theme built over a given token set (e.g. one part-way through the
    // light/dark transition) for a brightness and platform.
    static OrvexThemeData fromTokens(const OrvexThemeColors &tokens, OrvexBrightness brightness,
                                     OrvexTargetPlatform platform);

    bool operator==(const OrvexThemeData &) const = default;
};

// The application theme for a brightness; without a platform, macOS.
OrvexThemeData orvexTheme(OrvexBrightness brightness, std::optional<OrvexTargetPlatform> targetPlatform = std::nullopt);
