#pragma once

#include "fixtures/sshd/sshd_fixture.h"

#include "device_tools/ssh/client_ssh_connector.h"
#include "device_tools/ssh/ssh_command_shell.h"
#include "device_tools/ssh/ssh_known_hosts.h"

#include <QTemporaryDir>

#include <memory>
#include "support/sshd_rig_connector.h"

// A device's own shell login to a private sshd, checking its host key against a record
// of its own.
struct SshShellTestLogin {
    explicit SshShellTestLogin(const SshdFixture &sshd)
        : connector(std::make_shared<SshdRigConnector>(
              std::make_shared<SshKnownHosts>(dir.filePath(QStringLiteral("known_hosts.json")))))
    {
        login.host = sshd.host();
        login.port = sshd.port();
        login.username = sshd.user();
        login.password = sshd.password();
        login.connector = connector;
    }
    QTemporaryDir dir;
    std::shared_ptr<ClientSshConnector> connector;
    SshShellLogin login;
};

// The device's password changes under a login that is already open.
inline bool changeTestUserPassword(const SshdFixture &sshd, const QString &password)
{
    return sshd.changeUserPassword(password);
}
