/*
 * Runs the scan panel and the wizard's login with real UDP discovery, a real SSH server and the
 * system clock inside a private network. Discovery starts with nobody answering; a responder is
 * started once the second run has begun, and the device it reports is logged in to and handed
 * over. The discovered address has no SSH server, so the login is redirected to loopback while the
 * session keeps the discovered device. Waiting is done by spinning the event loop up to a time
 * limit, as no fake clock can be moved here.
 */
#include "setup_wizard_rig.h"

#include "device_setup/discovery/system_udp_device_discoverer.h"
#include "device_setup/login/simulator_probe.h"
#include "device_tools/ssh/client_ssh_connector.h"
#include "device_tools/ssh/ssh_known_hosts.h"
#include "fixtures/sshd/sshd_fixture.h"
#include "support/private_network_test.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "support/sshd_rig_connector.h"

// The scan step and the login against real peers inside a private network: the discovery
// responder on the far side of a veth pair, and the private sshd on loopback standing in
// for the robot's SSH server.
namespace {

// Logs in to the robot's SSH server, which this test runs on loopback.
class LoopbackLogin : public DeviceSshConnector {
public:
    explicit LoopbackLogin(std::shared_ptr<DeviceSshConnector> real) : real_(std::move(real)) {}
    QCoro::Task<std::shared_ptr<DeviceSshSession>> connect(DiscoveredDevice device,
                                                           std::optional<DeviceSshCredentials> credentials) override
    {
        // Only this copy gets the loopback address; port and credentials handling stay with the
        // wrapped connector.
        DiscoveredDevice target = device;
        target.address = QHostAddress(QHostAddress::LocalHost);
        auto connecting = real_->connect(target, std::move(credentials));
        std::shared_ptr<DeviceSshSession> session = co_await connecting;
        // The session is rebuilt around the original device, sharing the same connection.
        // Returning the inner session would show loopback as the robot's address in the hand-over.
        co_return std::make_shared<DeviceSshSession>(device, session->credentials(), session->connection());
    }

private:
    std::shared_ptr<DeviceSshConnector> real_;
};

class SetupWizardLan : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Outside the private network no interfaces are set up, so the fixture leaves the system's
        // own network alone.
        if (!DiscoveryTestNamespace::inside())
            return;
        const auto error = network_.setUp(DiscoveryTestNetwork::standardSubnets());
        ASSERT_FALSE(error) << error->toStdString();
    }
    DiscoveryTestNetwork network_;
};

TEST_F(SetupWizardLan, ScansAgainUntilTheRobotAnswersThenLogsInAndHandsOver)
{
    ENTER_PRIVATE_NETWORK();
    SshdFixture sshd;
    ASSERT_TRUE(sshd.start()) << sshd.error().toStdString();
    QTemporaryDir dir;
    // connectDevice passes no login, so the connector falls back on the one stored for the device
    // type. Overriding the JETSON_NANO entry makes that the account of the test's own sshd.
    const DeviceSshCredentialStore logins = DeviceSshCredentialStore::builtIn().withOverrides(
        {{QStringLiteral("JETSON_NANO"), DeviceSshCredentials{sshd.user(), sshd.password()}}});
    auto real = std::make_shared<SystemDeviceSshConnector>(
        logins, std::make_shared<SshdRigConnector>(std::make_shared<SshKnownHosts>(dir.filePath("known_hosts.json"))),
        sshd.port(), std::chrono::seconds(10));

    SetupWizardRig rig;
    // The fakes are replaced before start(), because the controller is constructed from these
    // services.
    rig.services.discoverer = std::make_shared<SystemUdpDeviceDiscoverer>();
    rig.services.sshConnector = std::make_shared<LoopbackLogin>(real);
    rig.services.clock = HubClock::system();
    rig.services.simulatorProbe = [](QString host) { return probeIsSimulator(std::move(host)); };
    auto wizard = rig.start();
    rig.toScanStep(*wizard);
    DeviceScanPanelModel panel;
    panel.setWizard(wizard.get());
    panel.start();

    // Nothing answers the first run: a second one follows.
    ASSERT_TRUE(spinUntil([&] { return panel.runCount() == 2; }, 30000));
    EXPECT_EQ(panel.deviceCount(), 0);
    auto responder = network_.startResponders({{QStringLiteral("10.31.1.20"), QStringLiteral("JETSON_NANO:S7")}});
    ASSERT_TRUE(spinUntil([&] { return panel.deviceCount() == 1; }, 30000));
    const DiscoveredDevice found = panel.devices().at(0);
    EXPECT_EQ(found.serial, QStringLiteral("S7"));
    EXPECT_EQ(found.address, QHostAddress(QStringLiteral("10.31.1.20")));
    EXPECT_FALSE(panel.isSimulator(found)) << "nothing answers its HTTP probe";

    wizard->connectDevice(found);
    ASSERT_TRUE(spinUntil([&] { return !wizard->connecting(); }, 30000));
    ASSERT_TRUE(wizard->session()) << wizard->deviceNotice()->message.toStdString();
    wizard->handlePrimaryAction();
    ASSERT_EQ(rig.handedOver.size(), 1u);
    EXPECT_EQ(rig.handedOver[0].device.address, QHostAddress(QStringLiteral("10.31.1.20")));
    EXPECT_EQ(rig.handedOver[0].credentials.username, sshd.user());
    // The panel keeps scanning after the hand-over until its run ends. Only then does a count of 2
    // show that no third run followed.
    ASSERT_TRUE(spinUntil([&] { return !panel.scanning(); }, 30000));
    EXPECT_EQ(panel.runCount(), 2) << "no run after one that found the robot";
    // The wizard gave the session away, so closing it is now up to the test.
    auto closing = rig.handedOver[0].session->close();
    panel.dispose();
}

} // namespace
