#pragma once

#include "common/orvex_exception.h"
#include "device_setup/discovery/discovered_device.h"
#include "device_setup/login/device_ssh_credentials.h"
#include "device_tools/ssh/client_ssh_connector.h"
#include "device_tools/ssh/ssh_exceptions.h"

#include <chrono>
#include <memory>
#include <optional>

class DeviceSshConnectionException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};

// The device presented another SSH host key than the one recorded for it.
class DeviceSshHostKeyChangedException : public DeviceSshConnectionException {
public:
    DeviceSshHostKeyChangedException(QString message, SshHostKeyChange change);

    const SshHostKeyChange &change() const { return change_; }
    QString className() const override;

private:
    SshHostKeyChange change_;
};

// The one open login to a device, shared by every tool of that device. Whoever got it
// from connect() owns it and closes it; tools only borrow the connection.
class DeviceSshSession {
public:
    DeviceSshSession(DiscoveredDevice device, DeviceSshCredentials credentials,
                     std::shared_ptr<SshConnection> connection);

    const DiscoveredDevice &device() const { return device_; }
    const DeviceSshCredentials &credentials() const { return credentials_; }
    const std::shared_ptr<SshConnection> &connection() const { return connection_; }
    bool isClosed() const { return closed_; }

    QCoro::Task<> close();
    bool matches(const DiscoveredDevice &other) const;

private:
    DiscoveredDevice device_;
    DeviceSshCredentials credentials_;
    std::shared_ptr<SshConnection> connection_;
    bool closed_ = false;
};

class DeviceSshConnector {
public:
    virtual ~DeviceSshConnector() = default;
    virtual QCoro::Task<std::shared_ptr<DeviceSshSession>> connect(DiscoveredDevice device,
                                                                   std::optional<DeviceSshCredentials> credentials) = 0;
};

class SystemDeviceSshConnector : public DeviceSshConnector {
public:
    SystemDeviceSshConnector(const DeviceSshCredentialStore &credentialStore, std::shared_ptr<SshConnector> sshConnector,
                             int sshPort, std::chrono::milliseconds timeout);

    // Built-in logins, the shared SSH connector, port 22, 10 seconds.
    static SystemDeviceSshConnector &shared();

    QCoro::Task<std::shared_ptr<DeviceSshSession>> connect(
        DiscoveredDevice device, std::optional<DeviceSshCredentials> credentials = std::nullopt) override;

private:
    DeviceSshCredentialStore credentialStore_;
    std::shared_ptr<SshConnector> sshConnector_;
    int sshPort_;
    std::chrono::milliseconds timeout_;
};

// The user-facing message for a failed device login, from an SSH layer failure.
QString deviceSessionMessageFor(const QString &message, const std::optional<QString> &cause);
