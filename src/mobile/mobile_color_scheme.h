/*
 * Declares a plain value that carries a whole set of colour roles from C++ to QML. Each role is a
 * public field exposed as a read-only property of the same name, so a new role needs both the
 * field and its Q_PROPERTY line. A scheme is either filled field by field or made by fromSeed(),
 * and is compared as a whole.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The Android look's colour roles for one brightness. A system's dynamic scheme may also
// carry the surface container roles; a scheme made from a seed leaves them invalid, and
// whoever reads them falls back to surface.
struct MobileColorScheme {
    // A gadget has no signals, so a change of colours reaches QML only when the object holding the
    // scheme replaces the whole value and notifies. Q_GADGET also leaves the access private, hence
    // the public label before the fields.
    Q_GADGET
    QML_VALUE_TYPE(mobileColorScheme)
    Q_PROPERTY(bool dark MEMBER dark CONSTANT)
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    Q_PROPERTY(QColor primaryContainer MEMBER primaryContainer CONSTANT)
    Q_PROPERTY(QColor onPrimaryContainer MEMBER onPrimaryContainer CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary CONSTANT)
    Q_PROPERTY(QColor secondaryContainer MEMBER secondaryContainer CONSTANT)
    Q_PROPERTY(QColor onSecondaryContainer MEMBER onSecondaryContainer CONSTANT)
    Q_PROPERTY(QColor tertiary MEMBER tertiary CONSTANT)
    Q_PROPERTY(QColor onTertiary MEMBER onTertiary CONSTANT)
    Q_PROPERTY(QColor tertiaryContainer MEMBER tertiaryContainer CONSTANT)
    Q_PROPERTY(QColor onTertiaryContainer MEMBER onTertiaryContainer CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor onError MEMBER onError CONSTANT)
    Q_PROPERTY(QColor errorContainer MEMBER errorContainer CONSTANT)
    Q_PROPERTY(QColor onErrorContainer MEMBER onErrorContainer CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor onBackground MEMBER onBackground CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor onSurface MEMBER onSurface CONSTANT)
    Q_PROPERTY(QColor surfaceVariant MEMBER surfaceVariant CONSTANT)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant CONSTANT)
    Q_PROPERTY(QColor outline MEMBER outline CONSTANT)
    Q_PROPERTY(QColor outlineVariant MEMBER outlineVariant CONSTANT)
    Q_PROPERTY(QColor shadow MEMBER shadow CONSTANT)
    Q_PROPERTY(QColor scrim MEMBER scrim CONSTANT)
    Q_PROPERTY(QColor inverseSurface MEMBER inverseSurface CONSTANT)
    Q_PROPERTY(QColor inverseOnSurface MEMBER inverseOnSurface CONSTANT)
    Q_PROPERTY(QColor inversePrimary MEMBER inversePrimary CONSTANT)
    Q_PROPERTY(QColor surfaceContainer MEMBER surfaceContainer CONSTANT)
    Q_PROPERTY(QColor surfaceContainerLow MEMBER surfaceContainerLow CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHighest MEMBER surfaceContainerHighest CONSTANT)

public:
    // A default scheme is light, and its colours are all invalid until they are set.
    bool dark = false;
    // fromSeed() gives each accent group of four the tones 40, 100, 90 and 10 when light, starting
    // with the accent itself.
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor tertiary;
    QColor onTertiary;
    QColor tertiaryContainer;
    QColor onTertiaryContainer;
    // In a seeded scheme the error group comes from a palette with fixed hue and chroma, so it
    // does not follow the seed.
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor onErrorContainer;
    QColor background;
    QColor onBackground;
    QColor surface;
    QColor onSurface;
    // The variant and outline roles use the second neutral palette, whose chroma is 8 where that
    // of background and surface is 4.
    QColor surfaceVariant;
    QColor onSurfaceVariant;
    QColor outline;
    QColor outlineVariant;
    QColor shadow;
    QColor scrim;
    // Seeded from the far end of the tone range: 90 in a dark scheme, 20 in a light one.
    QColor inverseSurface;
    QColor inverseOnSurface;
    QColor inversePrimary;
    // Test isValid() on these three before use.
    QColor surfaceContainer;
    QColor surfaceContainerLow;
    QColor surfaceContainerHighest;

    // The scheme of the published tonal-palette algorithm for a seed colour: the seed's
    // key palettes at the tones each role takes in light or dark.
    static MobileColorScheme fromSeed(quint32 seed, bool dark);

    // Compares dark and each colour. Two schemes that both leave the container roles unset still
    // match there, as two default QColors are equal.
    bool operator==(const MobileColorScheme &) const = default;
};
