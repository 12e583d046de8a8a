#pragma once

#include "common/saved_device.h"
#include "device_setup/discovery/discovered_device.h"
#include "device_setup/login/device_ssh_credentials.h"
#include "device_setup/login/device_ssh_session.h"

#include <QHostAddress>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// A device connected from the phone: its login and open SSH session, where it was found
// (none when onboarding handed it over) and the record written for it. The home owns
// the session.
struct MobileConnectedDevice {
    DiscoveredDevice device;
    DeviceSshCredentials credentials;
    std::shared_ptr<DeviceSshSession> session;
    std::optional<QHostAddress> address;
    SavedDevice savedDevice;

    QString identity() const;
    // The address it was found at, else the one it was connected at.
    QString shownAddress() const;
};

// Closes a session nobody waits for (none: nothing to do); a close that fails has ended
// it all the same.
QCoro::Task<> closeSessionDetached(std::shared_ptr<DeviceSshSession> session);
