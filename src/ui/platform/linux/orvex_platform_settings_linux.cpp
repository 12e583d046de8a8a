#include "ui/platform/linux/orvex_platform_settings_linux.h"

#include "ui/platform/orvex_platform_settings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

const QString kGnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString kGnomeA11yApplications = QStringLiteral("org.gnome.desktop.a11y.applications");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");

struct Followed {
    QString group;
    QString key;
};

const Followed kFollowed[] = {
    {kGnomeInterface, QStringLiteral("enable-animations")},
    {kGnomeA11yApplications, QStringLiteral("screen-reader-enabled")},
    {kAppearance, QStringLiteral("contrast")},
    {kAppearance, QStringLiteral("color-scheme")},
};

QString settingId(const QString &group, const QString &key) { return group + u'\n' + key; }

// Settings.Read wraps the value in one more variant than SettingChanged does.
QVariant unwrap(QVariant value)
{
    for (int depth = 0; depth < 4 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    return value;
}

std::optional<bool> asBool(const QVariant &value)
{
    if (value.metaType().id() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

std::optional<qlonglong> asInteger(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::LongLong:
        return value.toLongLong();
    default:
        return std::nullopt;
    }
}

} // namespace

OrvexLinuxPlatformSettings::OrvexLinuxPlatformSettings(QObject *parent) : QObject(parent) {}

void OrvexLinuxPlatformSettings::start()
{
    static OrvexLinuxPlatformSettings *provider = nullptr;
    if (provider)
        return;
    provider = new OrvexLinuxPlatformSettings();
    provider->listen(QDBusConnection::sessionBus());
}

std::optional<OrvexLinuxPlatformSettings::Effect>
OrvexLinuxPlatformSettings::effectOf(const QString &group, const QString &key, const QVariant &wrapped)
{
    const QVariant value = unwrap(wrapped);
    if (group == kGnomeInterface && key == QLatin1String("enable-animations")) {
        if (const auto enabled = asBool(value))
            return Effect{Flag::DisableAnimations, !*enabled};
    } else if (group == kGnomeA11yApplications && key == QLatin1String("screen-reader-enabled")) {
        if (const auto enabled = asBool(value))
            return Effect{Flag::AccessibleNavigation, *enabled};
    } else if (group == kAppearance && key == QLatin1String("contrast")) {
        // 0: no preference, 1: higher contrast.
        if (const auto contrast = asInteger(value))
            return Effect{Flag::HighContrast, *contrast == 1};
    } else if (group == kAppearance && key == QLatin1String("color-scheme")) {
        // 0: no preference, 1: prefer dark, 2: prefer light.
        if (const auto scheme = asInteger(value))
            return Effect{Flag::SystemDark, *scheme == 1};
    }
    return std::nullopt;
}

void OrvexLinuxPlatformSettings::apply(const Effect &effect)
{
    auto *settings = OrvexPlatformSettings::instance();
    switch (effect.flag) {
    case Flag::DisableAnimations:
        settings->setDisableAnimations(effect.value);
        break;
    case Flag::AccessibleNavigation:
        settings->setAccessibleNavigation(effect.value);
        break;
    case Flag::HighContrast:
        settings->setHighContrast(effect.value);
        break;
    case Flag::SystemDark:
        settings->setSystemDark(effect.value);
        break;
    }
}

void OrvexLinuxPlatformSettings::applyInitial(const QString &group, const QString &key, const QVariant &value)
{
    if (changed_.contains(settingId(group, key)))
        return;
    if (const auto effect = effectOf(group, key, value))
        apply(*effect);
}

void OrvexLinuxPlatformSettings::applyChange(const QString &group, const QString &key, const QDBusVariant &value)
{
    const auto effect = effectOf(group, key, value.variant());
    if (!effect)
        return;
    changed_.insert(settingId(group, key));
    apply(*effect);
}

void OrvexLinuxPlatformSettings::listen(QDBusConnection bus)
{
    if (!bus.isConnected())
        return;
    // The bus matches the slot's parameter types by name: without this registration
    // the subscription silently fails.
    qRegisterMetaType<QDBusVariant>();
    // Subscribe before reading so that no change between the two is missed. The
    // sender is left open: naming the portal's service would make Qt look up its
    // owner with a blocking call, and only the portal speaks this interface.
    bus.connect(QString(), kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(applyChange(QString,QString,QDBusVariant)));
    for (const Followed &setting : kFollowed) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("Read"));
        call << setting.group << setting.key;
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, group = setting.group, key = setting.key](QDBusPendingCallWatcher *finished) {
                    finished->deleteLater();
                    // A missing portal or an unknown setting answers with an error: keep the default.
                    const QDBusPendingReply<QDBusVariant> reply = *finished;
                    if (reply.isError())
                        return;
                    applyInitial(group, key, QVariant::fromValue(reply.value()));
                });
    }
}
