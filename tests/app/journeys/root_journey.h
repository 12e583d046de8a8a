#pragma once

#include "support/screenshot_support.h"
#include "support/sign_in_app_rig.h"

#include <gtest/gtest.h>

// Journeys a person takes from the application's real root view: the rig of the sign-in
// test, with the taps and waits the longer walks need and their screenshots.
namespace root_journey {

using sign_in_rig::shownNamed;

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

    // Waits for the item to be shown and enabled, then clicks its middle.
    bool tap(const QString &name, int timeoutMs = 15000)
    {
        QQuickItem *target = nullptr;
        if (!spinUntil([&] { return (target = shown(name)) != nullptr && target->isEnabled(); }, timeoutMs))
            return false;
        QTest::qWait(350); // entrances and page transitions settle first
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
};

} // namespace root_journey
