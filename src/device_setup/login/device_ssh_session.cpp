/*
 * Opens password logins to discovered devices over SSH and wraps each connection in a session.
 * connect() chooses the login, maps the device's address through LocalHostResolver, connects, and
 * returns a session that keeps the device as it was discovered. Failures inside its try block are
 * turned into DeviceSshConnectionException or its host-key subclass, with texts chosen here for
 * display.
 */
#include "device_setup/login/device_ssh_session.h"

#include "device_setup/login/device_identity.h"
#include "device_setup/login/local_host_resolver.h"
#include "device_tools/ssh/ssh_exceptions.h"
#include "device_tools/ssh/ssh_messages.h"

QString DeviceSshConnectionException::className() const { return QStringLiteral("DeviceSshConnectionException"); }

DeviceSshHostKeyChangedException::DeviceSshHostKeyChangedException(QString message, SshHostKeyChange change)
    : DeviceSshConnectionException(std::move(message)), change_(std::move(change))
{
}

QString DeviceSshHostKeyChangedException::className() const
{
    return QStringLiteral("DeviceSshHostKeyChangedException");
}

DeviceSshSession::DeviceSshSession(DiscoveredDevice device, DeviceSshCredentials credentials,
                                   std::shared_ptr<SshConnection> connection)
    : device_(std::move(device)), credentials_(std::move(credentials)), connection_(std::move(connection))
{
}

QCoro::Task<> DeviceSshSession::close()
{
    if (closed_)
        co_return;
    // Set before the await, so a second close() that arrives meanwhile returns at once instead of
    // closing the connection twice. That second call does not wait for the first to finish.
    closed_ = true;
    auto closing = connection_->close();
    co_await closing;
}

bool DeviceSshSession::matches(const DiscoveredDevice &other) const
{
    // The same device at a new address does not match, because the open connection still belongs
    // to the old one.
    return deviceIdentityKey(device_) == deviceIdentityKey(other) && device_.address.toString() == other.address.toString();
}

QString deviceSessionMessageFor(const QString &message, const std::optional<QString> &cause)
{
    // The text is lower-cased, so the search words below must be lower case too. The first hit
    // wins: cause "Operation timed out" with message "Authentication failed" gives kTimeout, not
    // kLoginFailed.
    const QString text = (cause.value_or(QString()) + u' ' + message).toLower();
    if (text.contains(u"connection refused") || text.contains(u"errno = 61"))
        return SshMessages::kRefused;
    if (text.contains(u"timed out") || text.contains(u"timeout"))
        return SshMessages::kTimeout;
    if (text.contains(u"auth") || text.contains(u"password") || text.contains(u"permission denied"))
        return SshMessages::kLoginFailed;
    return message;
}

SystemDeviceSshConnector::SystemDeviceSshConnector(const DeviceSshCredentialStore &credentialStore,
                                                   std::shared_ptr<SshConnector> sshConnector, int sshPort,
                                                   std::chrono::milliseconds timeout)
    : credentialStore_(credentialStore), sshConnector_(std::move(sshConnector)), sshPort_(sshPort), timeout_(timeout)
{
}

SystemDeviceSshConnector &SystemDeviceSshConnector::shared()
{
    static SystemDeviceSshConnector connector(DeviceSshCredentialStore::builtIn(), ClientSshConnector::shared(), 22,
                                              std::chrono::seconds(10));
    return connector;
}

QCoro::Task<std::shared_ptr<DeviceSshSession>> SystemDeviceSshConnector::connect(
    DiscoveredDevice device, std::optional<DeviceSshCredentials> credentials)
{
    // A login given by the caller goes ahead of everything in the store, overrides included.
    const DeviceSshCredentials login = credentials ? *credentials : credentialStore_.credentialsFor(device.productType);
    try {
        // Only the connection uses the resolved host. The session keeps the discovered address,
        // which matches() later compares.
        auto resolving = LocalHostResolver::instance().resolveAsync(device.address.toString());
        const QString host = co_await resolving;
        SshConnectionProfile profile;
        profile.host = host;
        profile.port = sshPort_;
        profile.username = login.username;
        profile.authType = SshAuthenticationType::password;
        profile.password = login.password;
        profile.connectTimeout = timeout_;
        auto connecting = sshConnector_->connect(profile);
        auto connection = co_await connecting;
        co_return std::make_shared<DeviceSshSession>(std::move(device), login, std::move(connection));
    } catch (const SshHostKeyChangedException &error) {
        // Handled ahead of the general SSH failure so that the key change reaches the caller and
        // the message stays unmapped.
        throw DeviceSshHostKeyChangedException(error.message(), error.change());
    } catch (const SshConnectionException &error) {
        throw DeviceSshConnectionException(deviceSessionMessageFor(error.message(), error.cause()));
    } catch (const std::system_error &error) {
        throw DeviceSshConnectionException(SshMessages::socketMessageFor(QString::fromUtf8(error.what())));
    } catch (...) {
        // Without this last handler an unexpected exception type would reach callers that expect a
        // device login failure.
        throw DeviceSshConnectionException(SshMessages::kConnectFailed);
    }
}
