#pragma once

#include "device_tools/ssh/ssh_connection.h"
#include "device_tools/ssh/ssh_known_hosts.h"
#include "device_tools/ssh/ssh_liveness.h"

// Opens password-authenticated connections and checks host keys against the
// application's trust-on-first-use record.
class ClientSshConnector : public SshConnector {
public:
    // The record of known host keys defaults to the application's own.
    explicit ClientSshConnector(std::shared_ptr<SshKnownHosts> knownHosts = SshKnownHosts::shared(),
                                SshLiveness liveness = {});

    // The instance every caller shares.
    static std::shared_ptr<ClientSshConnector> shared();

    QCoro::Task<std::shared_ptr<SshConnection>> connect(SshConnectionProfile profile) override;

private:
    std::shared_ptr<SshKnownHosts> knownHosts_;
    SshLiveness liveness_;
};
