#pragma once

#include "ui/product_shell/product_experience_palette.h"
#include "ui/theme/orvex_theme_colors.h"
#include "ui/theme/orvex_theme_data.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class QVariantAnimation;

// The current theme as the views see it. dark is the brightness that follows the
// theme mode (or the system appearance in system mode) and changes at once; colors,
// palette and data are what is drawn, and move from the old brightness to the new
// one over 200 ms (at once while the platform disables animations).
class OrvexTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(OrvexThemeColors colors READ colors NOTIFY changed)
    Q_PROPERTY(ProductExperiencePalette palette READ palette NOTIFY changed)
    Q_PROPERTY(OrvexThemeData data READ data NOTIFY changed)
    Q_PROPERTY(bool transitioning READ transitioning NOTIFY transitioningChanged)

public:
    static constexpr int kBrightnessChangeMs = 200;

    static OrvexTheme *instance();
    static OrvexTheme *create(QQmlEngine *, QJSEngine *);

    bool dark() const { return targetDark_; }
    OrvexThemeColors colors() const { return shown_; }
    ProductExperiencePalette palette() const { return palette_; }
    OrvexThemeData data() const { return data_; }
    bool transitioning() const;

Q_SIGNALS:
    void changed();
    void transitioningChanged();

private:
    explicit OrvexTheme(QObject *parent = nullptr);
    static bool resolveDark();
    void follow();
    void show(const OrvexThemeColors &colors, bool dark);

    QVariantAnimation *transition_ = nullptr;
    bool targetDark_ = false;
    bool highContrast_ = false;
    // Where the running transition started.
    OrvexThemeColors from_;
    bool fromDark_ = false;
    // What is drawn now, and what is derived from it.
    OrvexThemeColors shown_;
    bool shownDark_ = false;
    ProductExperiencePalette palette_;
    OrvexThemeData data_;
};
