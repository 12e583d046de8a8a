#include "ui/theme/theme_test_support.h"

#include "ui/platform/linux/orvex_platform_settings_linux.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

using Provider = OrvexLinuxPlatformSettings;
using Flag = Provider::Flag;
using Effect = Provider::Effect;

const QString kInterface = QStringLiteral("org.gnome.desktop.interface");
const QString kA11y = QStringLiteral("org.gnome.desktop.a11y.applications");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");

// Settings.Read answers a variant inside a variant.
QVariant asRead(const QVariant &value) { return QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(value)))); }

TEST(LinuxPlatformSettingsTest, PortalValuesMapToPlatformFlags)
{
    const struct {
        const char *name;
        QString group;
        QString key;
        QVariant value;
        std::optional<Effect> effect;
    } cases[] = {
        {"animations on", kInterface, "enable-animations", true, Effect{Flag::DisableAnimations, false}},
        {"animations off", kInterface, "enable-animations", false, Effect{Flag::DisableAnimations, true}},
        {"screen reader on", kA11y, "screen-reader-enabled", true, Effect{Flag::AccessibleNavigation, true}},
        {"screen reader off", kA11y, "screen-reader-enabled", false, Effect{Flag::AccessibleNavigation, false}},
        {"high contrast", kAppearance, "contrast", 1u, Effect{Flag::HighContrast, true}},
        {"no contrast preference", kAppearance, "contrast", 0u, Effect{Flag::HighContrast, false}},
        {"prefers dark", kAppearance, "color-scheme", 1u, Effect{Flag::SystemDark, true}},
        {"prefers light", kAppearance, "color-scheme", 2u, Effect{Flag::SystemDark, false}},
        {"no scheme preference", kAppearance, "color-scheme", 0u, Effect{Flag::SystemDark, false}},
        {"signed integer", kAppearance, "color-scheme", 1, Effect{Flag::SystemDark, true}},
        {"wrapped as Read answers", kAppearance, "color-scheme", asRead(1u), Effect{Flag::SystemDark, true}},
        {"wrapped boolean", kInterface, "enable-animations", asRead(false), Effect{Flag::DisableAnimations, true}},
        // What the application does not follow, or cannot read, changes nothing.
        {"text for a number", kAppearance, "color-scheme", QStringLiteral("1"), std::nullopt},
        {"number for a boolean", kInterface, "enable-animations", 0u, std::nullopt},
        {"unknown key", kAppearance, "accent-color", 1u, std::nullopt},
        {"key of another group", kInterface, "color-scheme", 1u, std::nullopt},
        {"empty value", kAppearance, "contrast", QVariant(), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto effect = Provider::effectOf(c.group, c.key, c.value);
        ASSERT_EQ(effect.has_value(), c.effect.has_value());
        if (effect)
            EXPECT_TRUE(*effect == *c.effect);
    }
}

using LinuxPlatformSettingsProviderTest = ThemeStateTest;

TEST_F(LinuxPlatformSettingsProviderTest, AppliesReadsAndChangesToThePlatformSettings)
{
    auto *settings = OrvexPlatformSettings::instance();
    Provider provider;
    provider.applyInitial(kInterface, "enable-animations", asRead(false));
    provider.applyInitial(kA11y, "screen-reader-enabled", asRead(true));
    provider.applyInitial(kAppearance, "contrast", asRead(1u));
    provider.applyInitial(kAppearance, "color-scheme", asRead(1u));
    EXPECT_TRUE(settings->disableAnimations());
    EXPECT_TRUE(settings->accessibleNavigation());
    EXPECT_TRUE(settings->highContrast());
    EXPECT_TRUE(settings->systemDark());

    provider.applyChange(kAppearance, "color-scheme", QDBusVariant(2u));
    EXPECT_FALSE(settings->systemDark());
    provider.applyChange(kInterface, "enable-animations", QDBusVariant(true));
    EXPECT_FALSE(settings->disableAnimations());
    // A value of the wrong type leaves the flag as it was.
    provider.applyChange(kAppearance, "contrast", QDBusVariant(QStringLiteral("high")));
    EXPECT_TRUE(settings->highContrast());
}

TEST_F(LinuxPlatformSettingsProviderTest, ALateReadAnswerDoesNotUndoANewerChange)
{
    auto *settings = OrvexPlatformSettings::instance();
    Provider provider;
    provider.applyChange(kAppearance, "color-scheme", QDBusVariant(1u));
    // The start-up read was answered before the change but arrives after it.
    provider.applyInitial(kAppearance, "color-scheme", asRead(0u));
    EXPECT_TRUE(settings->systemDark());
    // Other settings still take their read answers.
    provider.applyInitial(kAppearance, "contrast", asRead(1u));
    EXPECT_TRUE(settings->highContrast());
}

// A stand-in for the desktop portal's Settings interface: answers Read the way the
// real one does (a variant inside a variant, NotFound for unknown settings).
class FakeSettingsPortal : public QDBusVirtualObject {
public:
    QHash<QString, QVariant> values;

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.interface() != "org.freedesktop.portal.Settings" || message.member() != "Read")
            return false;
        const QString id = message.arguments().value(0).toString() + '/' + message.arguments().value(1).toString();
        if (!values.contains(id)) {
            connection.send(message.createErrorReply("org.freedesktop.portal.Error.NotFound", "no such setting"));
            return true;
        }
        connection.send(message.createReply(asRead(values.value(id))));
        return true;
    }
};

// The provider against a private message bus started by the test (skipped when the
// machine has no dbus-daemon); the user's own session bus is never touched.
class LinuxPlatformSettingsBusTest : public ThemeStateTest {
protected:
    void SetUp() override
    {
        ThemeStateTest::SetUp();
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        if (daemon.isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_TRUE(folder_.isValid());
        QFile config(folder_.filePath("bus.conf"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)").arg(folder_.filePath("bus")).toUtf8());
        config.close();
        daemon_.start(daemon, {"--config-file=" + config.fileName(), "--nofork", "--print-address=1"});
        ASSERT_TRUE(daemon_.waitForStarted());
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead(30000)) {
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        ASSERT_FALSE(address_.isEmpty());
    }

    void TearDown() override
    {
        QDBusConnection::disconnectFromBus("orvex-test-portal");
        QDBusConnection::disconnectFromBus("orvex-test-client");
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.kill();
            daemon_.waitForFinished();
        }
        ThemeStateTest::TearDown();
    }

    // Runs the event loop until predicate holds; the limit only stops a hung test.
    template<typename Predicate>
    static bool eventually(Predicate predicate)
    {
        QElapsedTimer timer;
        timer.start();
        while (!predicate() && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return predicate();
    }

    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
};

TEST_F(LinuxPlatformSettingsBusTest, ReadsThePortalAtStartAndFollowsItsChanges)
{
    FakeSettingsPortal portal;
    portal.values.insert(kInterface + "/enable-animations", false);
    portal.values.insert(kAppearance + "/contrast", 1u);
    portal.values.insert(kAppearance + "/color-scheme", 1u);
    // No screen-reader setting: the portal answers NotFound and the flag stays off.
    QDBusConnection portalBus = QDBusConnection::connectToBus(address_, "orvex-test-portal");
    ASSERT_TRUE(portalBus.isConnected());
    ASSERT_TRUE(portalBus.registerVirtualObject("/org/freedesktop/portal/desktop", &portal));
    ASSERT_TRUE(portalBus.registerService("org.freedesktop.portal.Desktop"));

    auto *settings = OrvexPlatformSettings::instance();
    Provider provider;
    provider.listen(QDBusConnection::connectToBus(address_, "orvex-test-client"));
    ASSERT_TRUE(eventually([&] { return settings->disableAnimations() && settings->highContrast() && settings->systemDark(); }));
    EXPECT_FALSE(settings->accessibleNavigation());

    QDBusMessage changed = QDBusMessage::createSignal("/org/freedesktop/portal/desktop",
                                                      "org.freedesktop.portal.Settings", "SettingChanged");
    changed << kAppearance << QStringLiteral("color-scheme") << QVariant::fromValue(QDBusVariant(2u));
    ASSERT_TRUE(portalBus.send(changed));
    EXPECT_TRUE(eventually([&] { return !settings->systemDark(); }));
    EXPECT_TRUE(settings->highContrast());
}

TEST_F(LinuxPlatformSettingsBusTest, WithoutAPortalEverythingStaysOff)
{
    auto *settings = OrvexPlatformSettings::instance();
    Provider provider;
    QDBusConnection client = QDBusConnection::connectToBus(address_, "orvex-test-client");
    provider.listen(client);
    // A round trip on the same connection, after the four reads: their error answers
    // are in by then.
    QDBusMessage ping = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                       "org.freedesktop.DBus", "GetId");
    EXPECT_EQ(client.call(ping).type(), QDBusMessage::ReplyMessage);
    QCoreApplication::processEvents();
    EXPECT_FALSE(settings->disableAnimations());
    EXPECT_FALSE(settings->accessibleNavigation());
    EXPECT_FALSE(settings->highContrast());
    EXPECT_FALSE(settings->systemDark());
}

} // namespace
