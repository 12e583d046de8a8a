#pragma once

#include "device_tools/ssh/client_ssh_connector.h"
#include "fixtures/sshd/sshd_fixture.h"

#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

#include <memory>

// The private sshd's user logged in through a throwaway host-key record kept in work,
// with ~/sample.py: 200 lines of source-like text, the size of a typical file the agent
// reads.
struct SshdBenchLogin {
    std::shared_ptr<ClientSshConnector> connector;
    std::shared_ptr<SshConnection> connection;

    SshdBenchLogin(const SshdFixture &sshd, const QTemporaryDir &work)
        : connector(std::make_shared<ClientSshConnector>(
              std::make_shared<SshKnownHosts>(work.filePath(QStringLiteral("known_hosts.json")))))
    {
        SshConnectionProfile profile;
        profile.host = sshd.host();
        profile.port = sshd.port();
        profile.username = sshd.user();
        profile.password = sshd.password();
        connection = QCoro::waitFor(connector->connect(profile));
        QCoro::waitFor(connection->runCommand(QStringLiteral(
            "for i in $(seq 1 200); do echo \"    value_$i = compute($i)  # line $i\"; done > ~/sample.py")));
    }
};
