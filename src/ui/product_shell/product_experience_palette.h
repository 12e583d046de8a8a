#pragma once

#include "ui/theme/orvex_theme_colors.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The colours the UI kit, the workbench controls and the product screens draw with,
// derived from the theme tokens, the brightness and the high-contrast setting.
// It has no state: the same inputs always give an equal palette.
//
// Conventions: idle control backgrounds use fill, hovered or selected ones
// fillStrong, a selected list row accentSoft; hairlines border, dividers separator,
// keyboard focus a 1-pixel focusRing border; a status tone is (text, background,
// border), e.g. success = (success, successBackground, successBorder); the media
// group (mediaScrim .. mediaBackground) serves content over pictures and video and
// is the same in every mode.
struct ProductExperiencePalette {
    Q_GADGET
    QML_VALUE_TYPE(productExperiencePalette)
    Q_PROPERTY(QColor accent MEMBER accent CONSTANT)
    Q_PROPERTY(QColor onAccent MEMBER onAccent CONSTANT)
    Q_PROPERTY(QColor canvas MEMBER canvas CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor fill MEMBER fill CONSTANT)
    Q_PROPERTY(QColor fillStrong MEMBER fillStrong CONSTANT)
    Q_PROPERTY(QColor border MEMBER border CONSTANT)
    Q_PROPERTY(QColor separator MEMBER separator CONSTANT)
    Q_PROPERTY(QColor textPrimary MEMBER textPrimary CONSTANT)
    Q_PROPERTY(QColor textSecondary MEMBER textSecondary CONSTANT)
    Q_PROPERTY(QColor textTertiary MEMBER textTertiary CONSTANT)
    Q_PROPERTY(QColor accentSoft MEMBER accentSoft CONSTANT)
    Q_PROPERTY(QColor success MEMBER success CONSTANT)
    Q_PROPERTY(QColor successBackground MEMBER successBackground CONSTANT)
    Q_PROPERTY(QColor successBorder MEMBER successBorder CONSTANT)
    Q_PROPERTY(QColor warning MEMBER warning CONSTANT)
    Q_PROPERTY(QColor warningBackground MEMBER warningBackground CONSTANT)
    Q_PROPERTY(QColor warningBorder MEMBER warningBorder CONSTANT)
    Q_PROPERTY(QColor danger MEMBER danger CONSTANT)
    Q_PROPERTY(QColor dangerBackground MEMBER dangerBackground CONSTANT)
    Q_PROPERTY(QColor dangerBorder MEMBER dangerBorder CONSTANT)
    Q_PROPERTY(QColor shadow MEMBER shadow CONSTANT)
    Q_PROPERTY(QColor shadowSoft MEMBER shadowSoft CONSTANT)
    Q_PROPERTY(QColor glassPanel MEMBER glassPanel CONSTANT)
    Q_PROPERTY(QColor glassStroke MEMBER glassStroke CONSTANT)
    Q_PROPERTY(QColor focusRing MEMBER focusRing CONSTANT)
    Q_PROPERTY(QColor placeholder MEMBER placeholder CONSTANT)
    Q_PROPERTY(QColor mediaScrim MEMBER mediaScrim CONSTANT)
    Q_PROPERTY(QColor mediaScrimStrong MEMBER mediaScrimStrong CONSTANT)
    Q_PROPERTY(QColor onMedia MEMBER onMedia CONSTANT)
    Q_PROPERTY(QColor onMediaSecondary MEMBER onMediaSecondary CONSTANT)
    Q_PROPERTY(QColor onMediaFill MEMBER onMediaFill CONSTANT)
    Q_PROPERTY(QColor onMediaBorder MEMBER onMediaBorder CONSTANT)
    Q_PROPERTY(QColor mediaBackground MEMBER mediaBackground CONSTANT)
    Q_PROPERTY(QColor segmentTrack MEMBER segmentTrack CONSTANT)
    Q_PROPERTY(QColor segmentThumb MEMBER segmentThumb CONSTANT)

public:
    QColor accent;
    QColor onAccent;
    QColor canvas;
    QColor surface;
    QColor fill;
    QColor fillStrong;
    QColor border;
    QColor separator;
    QColor textPrimary;
    QColor textSecondary;
    QColor textTertiary;
    QColor accentSoft;
    QColor success;
    QColor successBackground;
    QColor successBorder;
    QColor warning;
    QColor warningBackground;
    QColor warningBorder;
    QColor danger;
    QColor dangerBackground;
    QColor dangerBorder;
    QColor shadow;
    QColor shadowSoft;
    QColor glassPanel;
    QColor glassStroke;
    QColor focusRing;
    QColor placeholder;
    QColor mediaScrim;
    QColor mediaScrimStrong;
    QColor onMedia;
    QColor onMediaSecondary;
    QColor onMediaFill;
    QColor onMediaBorder;
    QColor mediaBackground;
    QColor segmentTrack;
    QColor segmentThumb;

    static ProductExperiencePalette of(const OrvexThemeColors &colors, bool dark, bool highContrast);

    bool operator==(const ProductExperiencePalette &) const = default;
};
