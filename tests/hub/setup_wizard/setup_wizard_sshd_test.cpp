#include "setup_wizard_rig.h"

#include "device_tools/ssh/client_ssh_connector.h"
#include "device_tools/ssh/ssh_known_hosts.h"
#include "fixtures/sshd/sshd_test_suite.h"
#include "support/tcp_connection_count.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "support/sshd_rig_connector.h"

// The wizard's logins against a real SSH server on loopback: every login it opened is
// closed again, whether the wizard was left with it open or before it completed.
namespace {

class SetupWizardSshd : public SshdTestSuite {
protected:
    std::shared_ptr<DeviceSshConnector> realConnector()
    {
        const DeviceSshCredentialStore logins = DeviceSshCredentialStore::builtIn().withOverrides(
            {{QStringLiteral("JETSON_NANO"), DeviceSshCredentials{sshd_->user(), sshd_->password()}}});
        return std::make_shared<SystemDeviceSshConnector>(
            logins, std::make_shared<SshdRigConnector>(std::make_shared<SshKnownHosts>(dir_.filePath("known_hosts.json"))),
            sshd_->port(), std::chrono::seconds(10));
    }

    QTemporaryDir dir_;
};

TEST_F(SetupWizardSshd, NoSessionStaysOpenAfterAHundredWizardsWereOpenedAndClosed)
{
    SetupWizardRig rig;
    rig.services.sshConnector = realConnector();
    const DiscoveredDevice robot = robotAt(QStringLiteral("S1"), sshd_->host());
    int peak = 0;
    for (int cycle = 0; cycle < 100; ++cycle) {
        auto wizard = rig.start();
        rig.toScanStep(*wizard);
        wizard->connectDevice(robot);
        if (cycle % 2 == 0) {
            // Left with the login open.
            ASSERT_TRUE(rig.clock->runUntil([&] { return !wizard->connecting(); }, 3'600'000, 30000));
            ASSERT_TRUE(wizard->session()) << wizard->deviceNotice()->message.toStdString();
            peak = std::max(peak, establishedConnectionsTo(sshd_->port()));
        }
        // Odd cycles leave while the login is still running: it completes later and is
        // closed at once.
        wizard.reset();
    }
    EXPECT_TRUE(rig.clock->runUntil([&] { return establishedConnectionsTo(sshd_->port()) == 0; }, 3'600'000, 30000))
        << establishedConnectionsTo(sshd_->port()) << " connections still open";
    EXPECT_GE(peak, 1) << "the count sees the wizard's own connections";
    EXPECT_TRUE(rig.handedOver.empty());
}

TEST_F(SetupWizardSshd, TheHandedOverSessionIsTheHubsAndStaysOpenAfterTheWizardCloses)
{
    SetupWizardRig rig;
    rig.services.sshConnector = realConnector();
    auto wizard = rig.start();
    rig.toScanStep(*wizard);
    wizard->connectDevice(robotAt(QStringLiteral("S1"), sshd_->host()));
    ASSERT_TRUE(rig.clock->runUntil([&] { return !wizard->connecting(); }, 3'600'000, 30000));
    ASSERT_TRUE(wizard->session());
    wizard->handlePrimaryAction();
    wizard.reset();
    rig.clock->settle();
    ASSERT_EQ(rig.handedOver.size(), 1u);
    EXPECT_FALSE(rig.handedOver[0].session->isClosed());
    // The server is shared with the case before: a login it left running may still be
    // finishing and closing, so the count is read once that has settled.
    EXPECT_TRUE(rig.clock->runUntil([&] { return establishedConnectionsTo(sshd_->port()) == 1; }, 3'600'000, 30000))
        << establishedConnectionsTo(sshd_->port()) << " connections open";
    EXPECT_FALSE(rig.handedOver[0].session->isClosed());
    auto closing = rig.handedOver[0].session->close();
    EXPECT_TRUE(pollUntil([&] { return establishedConnectionsTo(sshd_->port()) == 0; }, 30000));
}

} // namespace
