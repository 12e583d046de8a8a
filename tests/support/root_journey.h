#pragma once

#include "auth/client/auth_http_client.h"
#include "fixtures/sshd/sshd_fixture.h"
#include "hub/saved_device_store.h"
#include "support/await_task.h"
#include "support/screenshot_support.h"
#include "support/sign_in_app_rig.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

#include <QFile>
#include <nlohmann/json.hpp>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Journeys a person takes from the application's real root view: the rig of the sign-in
// test, with the taps and waits the longer walks need and their screenshots.
namespace root_journey {

using sign_in_rig::shownNamed;

// The application's own files (known host keys, the folder each robot's workspace
// remembers) start empty, as for a new user: the robot's host key and home folder are
// new on every run, and what an earlier run kept of them would read as changed or gone.
class FreshProfile {
public:
    FreshProfile() : home_(qgetenv("HOME")) { qputenv("HOME", QFile::encodeName(dir_.path())); }
    ~FreshProfile() { qputenv("HOME", home_); }
    bool isValid() const { return dir_.isValid(); }

private:
    QTemporaryDir dir_;
    QByteArray home_;
};

// The model's answers through the account's AI gateway, as the service streams them.
inline QByteArray gatewayStream(const QList<nlohmann::ordered_json> &deltas, const char *finish)
{
    using Json = nlohmann::ordered_json;
    const auto event = [](const Json &choice) {
        return "data: " + QByteArray::fromStdString(Json{{"choices", Json::array({choice})}}.dump()) + "\n\n";
    };
    QByteArray body;
    for (const Json &delta : deltas)
        body += event(Json{{"index", 0}, {"delta", delta}});
    body += event(Json{{"index", 0}, {"delta", Json::object()}, {"finish_reason", finish}});
    body += "data: [DONE]\n\n";
    return body;
}

struct Journey : sign_in_rig::SignInApp {
    // Offline: the hub with no account, as a person without one starts.
    bool startOffline()
    {
        QQuickItem *offline = waitFor(QStringLiteral("login-offline-button"));
        if (!offline)
            return false;
        click(offline);
        return waitFor(QStringLiteral("my-devices-add-card")) != nullptr;
    }

    // Signed in as ada: the hub with her account's saved devices.
    bool signIn()
    {
        if (!waitFor(QStringLiteral("login-primary-button")))
            return false;
        type(QStringLiteral("login-account-field-input"), QStringLiteral("ada"));
        type(QStringLiteral("login-password-field-input"), QStringLiteral("pa55-word"));
        click(waitFor(QStringLiteral("login-primary-button")));
        return waitFor(QStringLiteral("orvexdeck-main-screen")) != nullptr;
    }

    QQuickItem *shown(const QString &name) { return shownNamed(root.get(), name); }

    // ada's account remembers the robot and the user who last logged in to it; signed in,
    // she taps its card once My Devices found it, and since its family's default login is
    // refused, types the robot's own password into the dialog the hub asks with (the
    // user name is already there). Ends with the robot's workbench opening.
    bool openSavedRobot(const SshdFixture &robot, const QString &address, const QString &productType, const QString &serial,
                        int discoveryPort)
    {
        const QUrl base = service.baseUrl();
        AuthHttpClient account(base, orvexApiHttpClient(base), std::chrono::seconds(20));
        const QString series = QString::fromLatin1(SavedDeviceStore::kRobotSeries);
        awaitTask(account.saveDevice(accountToken, series, productType, serial, address, discoveryPort, robot.user()));
        const std::vector<SavedDevice> saved = awaitTask(account.listDevices(accountToken, series));
        if (saved.size() != 1u || !signIn() || !tap(QStringLiteral("my-device-tap-") + saved.front().id, 90000))
            return false;
        QQuickItem *user = nullptr;
        if (!spinUntil([&] { return (user = shown(QStringLiteral("jetson-manual-ssh-username-input"))) != nullptr; }, 30000)
            || user->property("text").toString() != robot.user())
            return false;
        type(QStringLiteral("jetson-manual-ssh-password-input"), robot.password());
        return tap(QStringLiteral("jetson-manual-ssh-connect"));
    }

    // Waits for the item to be shown and enabled, then clicks its middle.
    bool tap(const QString &name, int timeoutMs = 15000)
    {
        QQuickItem *target = nullptr;
        if (!spinUntil([&] { return (target = shown(name)) != nullptr && target->isEnabled(); }, timeoutMs))
            return false;
        QTest::qWait(350); // entrances and page transitions settle first
        // The hub's card flights take no input: a click while one runs is lost.
        if (!spinUntil([&] { return shown(QStringLiteral("hub-transition-blocker")) == nullptr; }, timeoutMs))
            return false;
        if (!(target = shown(name)))
            return false;
        click(target);
        QCoreApplication::processEvents();
        return true;
    }

    void shoot(const QString &name)
    {
        QTest::qWait(600);
        window.grabWindow().save(screenshotPath(name));
    }

    // The view shot in the light theme as name + "-light", then in the dark one as
    // name + "-dark"; the light theme stays.
    void shootLightAndDark(const QString &name)
    {
        for (const auto mode : {OrvexThemeController::Mode::Light, OrvexThemeController::Mode::Dark}) {
            QCoro::waitFor(OrvexThemeController::instance()->set(mode));
            EXPECT_TRUE(spinUntil([] { return !OrvexTheme::instance()->transitioning(); }));
            shoot(name + (mode == OrvexThemeController::Mode::Light ? QStringLiteral("-light") : QStringLiteral("-dark")));
        }
        QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::Light));
        EXPECT_TRUE(spinUntil([] { return !OrvexTheme::instance()->transitioning(); }));
    }

    // Scrolls the page holding the item until the item is in the window, as a person
    // would; whether the item was shown.
    bool reveal(const QString &name)
    {
        QQuickItem *item = nullptr;
        if (!spinUntil([&] { return (item = shown(name)) != nullptr; }, 15000))
            return false;
        for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
            if (!up->inherits("QQuickFlickable") || !up->property("interactive").toBool())
                continue;
            QQuickItem *content = up->property("contentItem").value<QQuickItem *>();
            const qreal top = item->mapToItem(content, QPointF(0, 0)).y();
            const qreal room = up->height() - item->height() - 24;
            up->setProperty("contentY", std::max<qreal>(0, top - std::max<qreal>(0, room)));
            QCoreApplication::processEvents();
            break;
        }
        return true;
    }
};

} // namespace root_journey
