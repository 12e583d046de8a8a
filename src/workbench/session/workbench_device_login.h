#pragma once

#include "device_tools/ssh/ssh_connection.h"

#include <QString>

#include <memory>

// What every tool session of one device is built from: the login, and at most one
// shared connection (normally the device's open login). The port and the connector
// are 22 and the application's connector; tests point them at a private server.
struct WorkbenchDeviceLogin {
    QString host;
    QString username;
    QString password;
    std::shared_ptr<SshConnection> sharedConnection;
    int port = 22;
    std::shared_ptr<SshConnector> connector;
};
