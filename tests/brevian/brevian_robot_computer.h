#pragma once

#include "fixtures/sshd/sshd_fixture.h"
#include "support/coro_test_support.h"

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

struct Login {
    explicit Login(const SshdFixture &sshd)
        : connector(std::make_shared<ClientSshConnector>(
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
inline bool changePassword(const SshdFixture &sshd, const QString &password)
{
    QProcess chpasswd;
    chpasswd.start(QStringLiteral("chpasswd"), {});
    chpasswd.write((sshd.user() + u':' + password + u'\n').toUtf8());
    chpasswd.closeWriteChannel();
    return chpasswd.waitForFinished(10000) && chpasswd.exitCode() == 0;
}

// Password logins the server has accepted so far.
inline int acceptedLogins(const SshdFixture &sshd)
{
    return int(sshd.log().count(QStringLiteral("Accepted password for ")));
}

} // namespace brevian_robot
