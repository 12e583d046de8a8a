#include "workbench/session/workbench_connection_rule.h"

#include "device_tools/ssh/client_ssh_connector.h"

namespace WorkbenchConnectionRule {

std::shared_ptr<ClientSshConnection> sharedClientConnection(const WorkbenchDeviceLogin &login)
{
    return std::dynamic_pointer_cast<ClientSshConnection>(login.sharedConnection);
}

QCoro::Task<std::shared_ptr<ClientSshConnection>> openOwnConnection(WorkbenchDeviceLogin login,
                                                                    std::chrono::milliseconds timeout,
                                                                    std::exception_ptr wrongClass)
{
    const std::shared_ptr<SshConnector> connector =
        login.connector ? login.connector : std::shared_ptr<SshConnector>(ClientSshConnector::shared());
    SshConnectionProfile profile;
    profile.host = login.host;
    profile.port = login.port;
    profile.username = login.username;
    profile.authType = SshAuthenticationType::password;
    profile.password = login.password;
    profile.connectTimeout = timeout;
    auto connecting = connector->connect(profile);
    std::shared_ptr<SshConnection> connection = co_await connecting;
    auto client = std::dynamic_pointer_cast<ClientSshConnection>(connection);
    if (!client) {
        if (connection) {
            auto closing = connection->close();
            co_await closing;
        }
        std::rethrow_exception(wrongClass);
    }
    co_return client;
}

} // namespace WorkbenchConnectionRule
