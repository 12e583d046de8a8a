/*
 * Decides between dark and light and produces the colours, palette and data that views draw. Mode
 * and platform changes both arrive in follow, which either redraws at once or starts the
 * animation; each animation step goes through show, the one place where the drawn state is
 * replaced. The target brightness is kept apart from the shown one, because they differ while a
 * transition runs.
 */
#include "ui/theme/orvex_theme.h"

#include "common/qml_singleton.h"

#include "ui/motion/orvex_page_motion.h"
#include "ui/platform/orvex_platform.h"
#include "ui/platform/orvex_platform_settings.h"
#include "ui/theme/orvex_theme_controller.h"

#include <QQmlEngine>
#include <QVariantAnimation>

OrvexTheme::OrvexTheme(QObject *parent) : QObject(parent), transition_(new QVariantAnimation(this))
{
    targetDark_ = resolveDark();
    // Must be set before show, which reads it to build the palette.
    highContrast_ = OrvexPlatformSettings::instance()->highContrast();
    // The first theme is shown directly, so the start has no transition and the getters have
    // values from the beginning.
    show(OrvexThemeColors::forDark(targetDark_), targetDark_);

    transition_->setStartValue(0.0);
    transition_->setEndValue(1.0);
    connect(transition_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double t = value.toDouble();
        // Like any two themes mixed part-way, the brightness flips half-way through.
        show(from_.lerp(OrvexThemeColors::forDark(targetDark_), t), t < 0.5 ? fromDark_ : targetDark_);
    });
    connect(transition_, &QVariantAnimation::stateChanged, this, &OrvexTheme::transitioningChanged);

    connect(OrvexThemeController::instance(), &OrvexThemeController::modeChanged, this, &OrvexTheme::follow);
    connect(OrvexPlatformSettings::instance(), &OrvexPlatformSettings::changed, this, &OrvexTheme::follow);
}

OrvexTheme *OrvexTheme::instance()
{
    static auto *theme = new OrvexTheme();
    return theme;
}

OrvexTheme *OrvexTheme::create(QQmlEngine *, QJSEngine *)
{
    return shareSingletonWithQml(instance());
}

bool OrvexTheme::resolveDark()
{
    // The phone layout follows the system's brightness whatever mode is stored.
    if (!isDesktopTargetPlatform(runningTargetPlatform()))
        return OrvexPlatformSettings::instance()->systemDark();
    switch (OrvexThemeController::instance()->mode()) {
    case OrvexThemeController::Mode::Dark:
        return true;
    case OrvexThemeController::Mode::Light:
        return false;
    case OrvexThemeController::Mode::System:
        break;
    }
    return OrvexPlatformSettings::instance()->systemDark();
}

bool OrvexTheme::transitioning() const { return transition_->state() == QAbstractAnimation::Running; }

void OrvexTheme::follow()
{
    const bool dark = resolveDark();
    const bool highContrast = OrvexPlatformSettings::instance()->highContrast();
    // The target may be unchanged while a transition is still running. In that case only the
    // palette is rebuilt from the colours now shown, and the animation carries on.
    if (dark == targetDark_) {
        if (highContrast != highContrast_) {
            highContrast_ = highContrast;
            show(shown_, shownDark_);
        }
        return;
    }
    highContrast_ = highContrast;
    targetDark_ = dark;
    // Stopped before anything else is shown, otherwise a later step of the old animation would
    // overwrite the new colours.
    transition_->stop();
    const int duration = OrvexPageMotion::durationOf(kBrightnessChangeMs);
    if (duration <= 0) {
        show(OrvexThemeColors::forDark(dark), dark);
        return;
    }
    // A change during a transition starts from the colours drawn at that moment.
    from_ = shown_;
    // If a change from light to dark is reversed at t = 0.3, the way back starts from colours 30
    // percent dark, with the shown brightness still light.
    fromDark_ = shownDark_;
    transition_->setDuration(duration);
    transition_->start();
    Q_EMIT changed(); // dark has moved on even though nothing drawn has yet
}

// Rebuilds everything derived before signalling, so a listener reads colours, palette and data
// that belong together.
void OrvexTheme::show(const OrvexThemeColors &colors, bool dark)
{
    shown_ = colors;
    shownDark_ = dark;
    palette_ = ProductExperiencePalette::of(colors, dark, highContrast_);
    data_ = OrvexThemeData::fromTokens(colors, dark ? OrvexBrightness::Dark : OrvexBrightness::Light,
                                       runningTargetPlatform());
    Q_EMIT changed();
}
