#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

#include <optional>

// Feeds OrvexPlatformSettings on Linux from the XDG desktop portal's Settings
// interface on the session bus: it reads the four settings the application
// follows once at start and then applies every SettingChanged signal. Every call
// is asynchronous. Without a session bus or a portal the settings keep their
// defaults (all off) and nothing is reported.
class OrvexLinuxPlatformSettings : public QObject {
    Q_OBJECT

public:
    enum class Flag { DisableAnimations, AccessibleNavigation, HighContrast, SystemDark };

    struct Effect {
        Flag flag;
        bool value;
        bool operator==(const Effect &) const = default;
    };

    // Starts the one provider of the process; later calls do nothing.
    static void start();

    // What a portal setting means for the platform settings; nothing for a setting
    // the application does not follow or a value of an unexpected type. value may
    // still be wrapped in D-Bus variants.
    static std::optional<Effect> effectOf(const QString &group, const QString &key, const QVariant &value);

    explicit OrvexLinuxPlatformSettings(QObject *parent = nullptr);

    // Subscribes to the portal's changes on bus and asks for the current values.
    void listen(QDBusConnection bus);

    // The answer to the start-up read of a setting. Dropped when a change of the
    // same setting has already arrived: the read may have been answered earlier.
    void applyInitial(const QString &group, const QString &key, const QVariant &value);

public Q_SLOTS:
    // A SettingChanged signal of the portal.
    void applyChange(const QString &group, const QString &key, const QDBusVariant &value);

private:
    static void apply(const Effect &effect);

    QSet<QString> changed_;
};
