/*
 * Declares the set of named colours that makes up a theme, as a plain value that C++ copies and
 * QML reads by property. A set comes from dark, light or forDark, and lerp derives the ones in
 * between. A new token needs a property and a member here, a value in both themes and a line in
 * lerp.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The colour tokens of the light and dark themes. Every control reads its colours
// from these or from the product palette derived from them.
struct OrvexThemeColors {
    // The properties are CONSTANT because a set is not changed in place for its readers: the theme
    // replaces the whole value and signals that, and bindings read the tokens again from the new
    // copy.
    Q_GADGET
    QML_VALUE_TYPE(orvexThemeColors)
    Q_PROPERTY(QColor accent MEMBER accent CONSTANT)
    Q_PROPERTY(QColor onAccent MEMBER onAccent CONSTANT)
    Q_PROPERTY(QColor success MEMBER success CONSTANT)
    Q_PROPERTY(QColor warning MEMBER warning CONSTANT)
    Q_PROPERTY(QColor danger MEMBER danger CONSTANT)
    Q_PROPERTY(QColor windowBackground MEMBER windowBackground CONSTANT)
    Q_PROPERTY(QColor backgroundRaised MEMBER backgroundRaised CONSTANT)
    Q_PROPERTY(QColor sidebarBackground MEMBER sidebarBackground CONSTANT)
    Q_PROPERTY(QColor backgroundMuted MEMBER backgroundMuted CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor selectedFill MEMBER selectedFill CONSTANT)
    Q_PROPERTY(QColor accentSoft MEMBER accentSoft CONSTANT)
    Q_PROPERTY(QColor hover MEMBER hover CONSTANT)
    Q_PROPERTY(QColor separator MEMBER separator CONSTANT)
    Q_PROPERTY(QColor fill MEMBER fill CONSTANT)
    Q_PROPERTY(QColor fillStrong MEMBER fillStrong CONSTANT)
    Q_PROPERTY(QColor border MEMBER border CONSTANT)
    Q_PROPERTY(QColor textPrimary MEMBER textPrimary CONSTANT)
    Q_PROPERTY(QColor textSecondary MEMBER textSecondary CONSTANT)
    Q_PROPERTY(QColor textTertiary MEMBER textTertiary CONSTANT)
    Q_PROPERTY(QColor glassBackground MEMBER glassBackground CONSTANT)
    Q_PROPERTY(QColor glassHighlight MEMBER glassHighlight CONSTANT)
    Q_PROPERTY(QColor glassFill MEMBER glassFill CONSTANT)
    Q_PROPERTY(QColor glassBorder MEMBER glassBorder CONSTANT)
    Q_PROPERTY(QColor shadow MEMBER shadow CONSTANT)
    Q_PROPERTY(QColor glassPanel MEMBER glassPanel CONSTANT)
    Q_PROPERTY(QColor glassStroke MEMBER glassStroke CONSTANT)
    Q_PROPERTY(QColor focusRing MEMBER focusRing CONSTANT)
    Q_PROPERTY(QColor strokeStrong MEMBER strokeStrong CONSTANT)
    Q_PROPERTY(QColor placeholder MEMBER placeholder CONSTANT)
    Q_PROPERTY(QColor contentBackground MEMBER contentBackground CONSTANT)
    Q_PROPERTY(QColor elevatedSurface MEMBER elevatedSurface CONSTANT)

public:
    // The same in both themes, so it does not move during a transition; neither does onAccent.
    QColor accent;
    QColor onAccent;
    QColor success;
    QColor warning;
    QColor danger;
    // The backgrounds from here to surface are opaque in both themes, so they can be drawn without
    // anything beneath them.
    QColor windowBackground;
    QColor backgroundRaised;
    QColor sidebarBackground;
    QColor backgroundMuted;
    QColor background;
    QColor surface;
    QColor selectedFill;
    // Translucent, so its final look depends on the colour it is drawn over.
    QColor accentSoft;
    QColor hover;
    QColor separator;
    QColor fill;
    QColor fillStrong;
    QColor border;
    QColor textPrimary;
    QColor textSecondary;
    QColor textTertiary;
    // Opaque, unlike the glass tokens that follow it, which need a backdrop to show through.
    QColor glassBackground;
    QColor glassHighlight;
    QColor glassFill;
    QColor glassBorder;
    QColor shadow;
    QColor glassPanel;
    QColor glassStroke;
    // Carries the same value as accent in both themes, but is stored separately and does not
    // follow a change of accent.
    QColor focusRing;
    QColor strokeStrong;
    QColor placeholder;
    // Currently equal to background in both themes, as elevatedSurface is to surface; changing one
    // of a pair leaves the other behind.
    QColor contentBackground;
    QColor elevatedSurface;

    static OrvexThemeColors dark();
    static OrvexThemeColors light();
    // Lets a caller holding only a brightness flag get the matching set, built anew on each call.
    static OrvexThemeColors forDark(bool isDark) { return isDark ? dark() : light(); }

    // Every token linearly interpolated towards other at t (0..1).
    OrvexThemeColors lerp(const OrvexThemeColors &other, double t) const;

    // Compares the stored components exactly, so a mixed colour can differ from a token even if
    // both round to the same 8-bit value.
    bool operator==(const OrvexThemeColors &) const = default;
};
