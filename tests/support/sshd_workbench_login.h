#pragma once

#include "device_tools/ssh/client_ssh_connector.h"
#include "device_tools/ssh/ssh_known_hosts.h"
#include "fixtures/sshd/sshd_fixture.h"
#include "workbench/session/workbench_device_login.h"

#include <memory>
#include "support/sshd_rig_connector.h"

// The private sshd's user as a workbench login, its host key recorded in knownHostsFile.
inline WorkbenchDeviceLogin sshdWorkbenchLogin(const SshdFixture &sshd, const QString &knownHostsFile)
{
    WorkbenchDeviceLogin login;
    login.host = sshd.host();
    login.port = sshd.port();
    login.username = sshd.user();
    login.password = sshd.password();
    login.connector = std::make_shared<SshdRigConnector>(std::make_shared<SshKnownHosts>(knownHostsFile));
    return login;
}
