#pragma once

#include "device_setup/discovery/device_discoverer.h"
#include "device_setup/login/device_ssh_credentials.h"
#include "device_setup/login/device_ssh_session.h"
#include "device_setup/wifi/wifi_connector.h"
#include "device_setup/wifi/wifi_scanner.h"
#include "hub/hub_clock.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// What the setup wizard talks to. Every field may be left empty: the wizard then makes
// the system one on first use and keeps it for its whole life. Tests hand in fakes.
struct SetupWizardServices {
    std::shared_ptr<DeviceDiscoverer> discoverer;
    std::shared_ptr<DeviceSshConnector> sshConnector;
    std::shared_ptr<WifiScanner> wifiScanner;
    std::shared_ptr<WifiConnector> wifiConnector;
    std::shared_ptr<HubClock> clock;
    // Whether the robot at host is a simulator; never fails.
    std::function<QCoro::Task<bool>(QString host)> simulatorProbe;

    // The wizard's questions to the user; without them the wizard shows its dialogs.
    std::function<QCoro::Task<std::optional<QString>>()> askWifiPassword;
    std::function<QCoro::Task<std::optional<DeviceSshCredentials>>(QString address, QString initialUsername)>
        askManualLogin;
    std::function<QCoro::Task<bool>()> confirmNonDeviceWifi;
};

// How the wizard's login behaves; the defaults are the desktop wizard's. The phone's
// onboarding hands the login over as soon as it is open, with its own failure text and
// no least showing time of the connecting state.
struct SetupWizardOptions {
    // The connecting state stays up at least this long, also after a quick failure; none:
    // the wizard's own.
    std::optional<std::chrono::milliseconds> minimumConnectingTime;
    // A login failure that carries no message of its own; none: the wizard's own text.
    std::optional<QString> loginFailedText;
    // An open login goes to the receiver at once, not on the last step's primary action.
    bool handOverOnLogin = false;
};
