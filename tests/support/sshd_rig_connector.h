#pragma once

#include "support/coro_test_support.h"

#include "device_tools/ssh/client_ssh_connector.h"

#include <algorithm>
#include <chrono>

// The private sshd runs beside many other tests, each starting its own server and user;
// on a machine with few processors a login to it can take seconds longer than one to a
// device. Logins to it wait at least this long before they count as timed out. The
// product's own time-outs are for real devices and stay as they are.
inline constexpr std::chrono::milliseconds kSshdRigConnectTimeout{30000};

// How long a test waits for a login the product makes (a view or session connecting):
// past the rig's connect time-out, so a slow login ends in the product's own outcome
// rather than at the test's limit.
inline constexpr int kSshdRigLoginWaitMs = 45000;

// The application's connector, for logins to the private sshd: the rig's connect
// time-out is the least any of its logins waits.
class SshdRigConnector : public ClientSshConnector {
public:
    using ClientSshConnector::ClientSshConnector;

    QCoro::Task<std::shared_ptr<SshConnection>> connect(SshConnectionProfile profile) override
    {
        profile.connectTimeout = std::max(profile.connectTimeout, kSshdRigConnectTimeout);
        return ClientSshConnector::connect(std::move(profile));
    }
};

// Waits until a login the product makes to the private sshd has come to an end.
template<typename Predicate>
bool waitForSshdLogin(Predicate done)
{
    return spinUntil(std::move(done), kSshdRigLoginWaitMs);
}
