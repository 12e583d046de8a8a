#pragma once

#include "fixtures/sshd/sshd_fixture.h"
#include "support/coro_test_support.h"
#include "support/ssh_shell_test_login.h"

#include "device_tools/ssh/client_ssh_connector.h"
#include "device_tools/ssh/ssh_command_shell.h"
#include "device_tools/ssh/ssh_known_hosts.h"

#include <QProcess>
#include <QTemporaryDir>

#include <memory>

// The arm's robot computer in tests: a private sshd whose user has Debian's real sudo and
// the stub systemctl, with the app service stopped; logins check its host key against a
// record of their own.
namespace brevian_robot {

inline bool dress(SshdFixture &sshd, bool withWifi)
{
    return sshd.installSudo() && sshd.addStubUnit(QStringLiteral("start_app_node.service"), false)
           && (!withWifi || sshd.addStubUnit(QStringLiteral("wifi.service"), true));
}

using Login = SshShellTestLogin;

// The device's password changes under a login that is already open.
inline bool changePassword(const SshdFixture &sshd, const QString &password)
{
    return changeTestUserPassword(sshd, password);
}

// Password logins the server has accepted so far.
inline int acceptedLogins(const SshdFixture &sshd)
{
    return int(sshd.log().count(QStringLiteral("Accepted password for ")));
}

} // namespace brevian_robot
