/*
 * Settles which SSH connection a tool works on. A caller first asks for the login's shared
 * connection and, if it gets null, opens its own from the same login, which it must then close
 * itself.
 */
#include "workbench/session/workbench_connection_rule.h"

#include "device_tools/ssh/client_ssh_connector.h"
#include "device_tools/ssh/ssh_command_shell.h"

namespace WorkbenchConnectionRule {

std::shared_ptr<ClientSshConnection> sharedClientConnection(const WorkbenchDeviceLogin &login)
{
    // Null both when the login has no shared connection and when that connection is of another
    // class.
    return std::dynamic_pointer_cast<ClientSshConnection>(login.sharedConnection);
}

QCoro::Task<std::shared_ptr<ClientSshConnection>> openOwnConnection(WorkbenchDeviceLogin login,
                                                                    std::chrono::milliseconds timeout,
                                                                    std::exception_ptr wrongClass)
{
    auto connecting = connectShellLogin(SshShellLogin{login.host, login.username, login.password, login.port, login.connector},
                                        timeout);
    std::shared_ptr<SshConnection> connection = co_await connecting;
    auto client = std::dynamic_pointer_cast<ClientSshConnection>(connection);
    if (!client) {
        // The foreign connection is closed before the throw, so nobody is left holding it. A null
        // result skips the close and goes straight to `wrongClass`.
        if (connection) {
            auto closing = connection->close();
            co_await closing;
        }
        std::rethrow_exception(wrongClass);
    }
    co_return client;
}

} // namespace WorkbenchConnectionRule
