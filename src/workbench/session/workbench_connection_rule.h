#pragma once

#include "workbench/session/workbench_device_login.h"

#include "device_tools/ssh/client_ssh_connection.h"

#include <chrono>
#include <exception>
#include <memory>

// The connection rule every device tool follows: use the device's shared connection
// when it is the application's own class, otherwise open and own a private one. A
// tool closes only a connection it opened.
namespace WorkbenchConnectionRule {

// Time-out of a tool's own connection (the code workspace waits longer).
inline constexpr std::chrono::milliseconds kToolConnectTimeout{8000};

// The shared connection when it is a ClientSshConnection, else none: a connection of
// any other class is never used.
std::shared_ptr<ClientSshConnection> sharedClientConnection(const WorkbenchDeviceLogin &login);

// Opens the tool's own connection: the device address, the login's port, the user
// name and password authentication. A connector that hands back another class has that
// connection closed and `wrongClass` thrown. Connector failures pass on unchanged.
QCoro::Task<std::shared_ptr<ClientSshConnection>> openOwnConnection(WorkbenchDeviceLogin login,
                                                                    std::chrono::milliseconds timeout,
                                                                    std::exception_ptr wrongClass);

} // namespace WorkbenchConnectionRule
