#pragma once

#include "device_setup/catalog/device_product_presentation.h"
#include "ui/platform/orvex_platform.h"

#include <QJSValue>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class DeviceSshSession;

// Everything the workbench and its panels know about the one connected device. Built by
// whoever opens the workbench and never changed afterwards. The SSH session is shared,
// never owned: its opener closes it.
struct ProductConnection {
    QString host;
    QString username;
    QString password;
    QString productType; // as discovered, not normalised
    QString serial;
    DeviceProductPresentation presentation;
    OrvexPlatformStyle platformStyle = OrvexPlatformStyle::MacOS;
    QJSValue onBack;           // function without arguments
    QJSValue onProductCardTap; // function without arguments
    std::optional<QString> accountUsername;
    std::optional<QString> accountEmail;
    QJSValue authApi; // only carried to the account footer
    std::optional<QString> authToken;
    QJSValue onSignOut; // function, or undefined
    QJSValue onSignIn;  // signed out: the way to the sign-in screen; function, or undefined
    std::shared_ptr<DeviceSshSession> sshSession;
    bool simulated = false;

    // Names the device's agent conversations and the code workspace's preferences:
    // type ":" user "@" serial (trimmed), or the host when the serial is blank.
    QString agentConversationKey() const;
};
