#include "device_tools/ssh/ssh_test_support.h"

#include "device_setup/login/device_identity.h"
#include "device_setup/login/device_ssh_credentials.h"
#include "device_setup/login/device_ssh_session.h"
#include "device_setup/login/local_host_resolver.h"
#include "device_tools/ssh/ssh_messages.h"

#include <QNetworkInterface>
#include "fixtures/sshd/sshd_test_suite.h"
#include "support/sshd_rig_connector.h"

using namespace ssh_test;

namespace {

TEST(DeviceIdentity, ProductTypeAndIdentityKeys)
{
    EXPECT_EQ(normalizeDeviceProductType(QStringLiteral("  jet-arm  pro ")), QStringLiteral("JET_ARM_PRO"));
    EXPECT_EQ(normalizeDeviceProductType(QStringLiteral("a - b")), QStringLiteral("A_B"));
    EXPECT_EQ(normalizeDeviceProductType(QString()), QString());
    EXPECT_EQ(normalizeDeviceSerial(QStringLiteral(" ab-12:cd ")), QStringLiteral("AB12CD"));
    EXPECT_EQ(normalizeDeviceSerial(QStringLiteral(" -:- ")), QStringLiteral("-:-"));
    DiscoveredDevice device{QStringLiteral("dovrel pro"), QStringLiteral("sn-01"), QHostAddress(QStringLiteral("10.0.0.2"))};
    EXPECT_EQ(deviceIdentityKey(device), QStringLiteral("DOVREL_PRO:SN01"));
}

TEST(DeviceSshCredentialStore, LoginPerProductType)
{
    const auto &store = DeviceSshCredentialStore::builtIn();
    const DeviceSshCredentials jetson{QStringLiteral("mavolq"), QStringLiteral("mavolq")};
    const DeviceSshCredentials pi{QStringLiteral("pi"), QStringLiteral("tolvendrake")};
    EXPECT_EQ(store.defaultCredentials(), jetson);
    const std::vector<std::pair<const char *, DeviceSshCredentials>> cases = {
        {"JETSON", jetson},          {"JETSON_RASPBERRY_PI", jetson}, {"RASPBERRY_PI", pi},
        {"raspberry-pi", pi},        {"ROS_PI", jetson},              {"", jetson},
        {"DOVREL", pi},              {"NUVREK", pi},                  {"FALLORN_PRO", pi},
        {"DOVREL_ROS", jetson},      {"DOVREL_JETSON", jetson},       {"BREVIAN", jetson},
        {"BREVIAN_PI", jetson},      {"HALVEK_PI", jetson},           {"YARROWEL", jetson},
        {"YARROWEL_PI", pi},         {"_DOVREL", jetson},             {"frenzo x", pi},
    };
    for (const auto &[type, login] : cases)
        EXPECT_EQ(store.credentialsFor(QString::fromUtf8(type)), login) << type;

    const DeviceSshCredentials own{QStringLiteral("me"), QStringLiteral("typed")};
    const auto overridden = store.withOverrides({{QStringLiteral("RASPBERRY_PI"), own}});
    EXPECT_EQ(overridden.credentialsFor(QStringLiteral("raspberry pi")), own);
    EXPECT_EQ(overridden.credentialsFor(QStringLiteral("DOVREL")), pi);
}

QCoro::Task<QSet<QString>> countedLoad(int *calls, QSet<QString> addresses)
{
    ++*calls;
    co_return addresses;
}

TEST(LocalHostResolver, SharesLoadsAndOrdersCandidates)
{
    int calls = 0;
    LocalHostResolver resolver([&calls] { return countedLoad(&calls, {QStringLiteral("192.168.5.7")}); });
    await(resolver.ensureLoaded());
    await(resolver.ensureLoaded());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(resolver.resolve(QStringLiteral("192.168.5.7")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(resolver.resolve(QStringLiteral("192.168.5.8")), QStringLiteral("192.168.5.8"));
    EXPECT_EQ(await(resolver.resolveCandidatesAsync(QStringLiteral("127.0.0.1"))),
              QStringList{QStringLiteral("127.0.0.1")});
    EXPECT_EQ(await(resolver.resolveCandidatesAsync(QStringLiteral("192.168.5.7"))),
              (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("192.168.5.7")}));
    EXPECT_EQ(await(resolver.resolveCandidatesAsync(QStringLiteral("10.1.1.1"))), QStringList{QStringLiteral("10.1.1.1")});
    EXPECT_EQ(calls, 1);
}

QCoro::Task<QSet<QString>> failingLoad(int *calls)
{
    ++*calls;
    throw std::runtime_error("no interfaces");
    co_return {};
}

TEST(LocalHostResolver, FailedLoadKeepsAnEmptySetAndIsRetriedLater)
{
    int calls = 0;
    LocalHostResolver resolver([&calls] { return failingLoad(&calls); });
    EXPECT_EQ(await(resolver.resolveAsync(QStringLiteral("10.0.0.1"))), QStringLiteral("10.0.0.1"));
    await(resolver.ensureLoaded());
    EXPECT_EQ(calls, 1);
    spinUntil([] { return false; }, 700);
    await(resolver.ensureLoaded());
    EXPECT_EQ(calls, 2);
}

class DeviceLoginTest : public SshdTestSuite {
protected:
    SystemDeviceSshConnector connectorWith(const DeviceSshCredentialStore &store)
    {
        return SystemDeviceSshConnector(store, sshConnector_, sshd_->port(), std::chrono::seconds(5));
    }
    DeviceSshCredentials fixtureLogin() const { return {sshd_->user(), sshd_->password()}; }

    QTemporaryDir dir_;
    std::shared_ptr<ClientSshConnector> sshConnector_ = std::make_shared<SshdRigConnector>(
        std::make_shared<SshKnownHosts>(dir_.filePath(QStringLiteral("known_hosts.json"))));
};


QString ownLanAddress()
{
    for (const auto &address : LocalHostResolver::listOwnAddresses()) {
        if (QHostAddress(address).protocol() == QAbstractSocket::IPv4Protocol)
            return address;
    }
    return {};
}

TEST_F(DeviceLoginTest, FamilyLoginOnAnOwnAddressIsMadeAtLoopback)
{
    const QString own = ownLanAddress();
    if (own.isEmpty())
        GTEST_SKIP() << "no non-loopback IPv4 address on this machine";
    // The family's login is the one from the store (here an override for the type).
    auto connector = connectorWith(
        DeviceSshCredentialStore::builtIn().withOverrides({{QStringLiteral("TEST_BOT"), fixtureLogin()}}));
    DiscoveredDevice device{QStringLiteral("test bot"), QStringLiteral("1"), QHostAddress(own)};
    auto session = await(connector.connect(device));
    EXPECT_EQ(session->credentials(), fixtureLogin());
    EXPECT_EQ(await(session->connection()->runCommand(QStringLiteral("echo $SSH_CONNECTION"))).stdoutText.section(u' ', 2, 2),
              QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(session->matches(device));
    DiscoveredDevice elsewhere = device;
    elsewhere.address = QHostAddress(QStringLiteral("10.9.9.9"));
    EXPECT_FALSE(session->matches(elsewhere));
    await(session->close());
    await(session->close());
    EXPECT_TRUE(session->isClosed());
    EXPECT_TRUE(failureOf(session->connection()->runCommand(QStringLiteral("true"))).startsWith(QStringLiteral("SSH 命令执行失败：")));
}

TEST_F(DeviceLoginTest, FailuresBecomeDeviceMessages)
{
    auto connector = connectorWith(DeviceSshCredentialStore::builtIn());
    DiscoveredDevice device{QStringLiteral("JETSON"), QStringLiteral("1"), QHostAddress::LocalHost};
    EXPECT_EQ(failureOf(connector.connect(device, DeviceSshCredentials{sshd_->user(), QStringLiteral("wrong")})),
              SshMessages::kLoginFailed);
    EXPECT_EQ(failureOf(connector.connect(device, DeviceSshCredentials{sshd_->user(), QString()})),
              QStringLiteral("请输入 SSH 密码。"));
    SystemDeviceSshConnector closedPort(DeviceSshCredentialStore::builtIn(), sshConnector_,
                                        SshdFixture::freeLoopbackPort(), std::chrono::seconds(5));
    EXPECT_EQ(failureOf(closedPort.connect(device, fixtureLogin())), SshMessages::kRefused);
}

TEST(DeviceSessionMessages, RulesReadCauseThenMessage)
{
    EXPECT_EQ(deviceSessionMessageFor(QStringLiteral("x"), QStringLiteral("Connection refused")), SshMessages::kRefused);
    EXPECT_EQ(deviceSessionMessageFor(QStringLiteral("x"), QStringLiteral("Timeout connecting")), SshMessages::kTimeout);
    EXPECT_EQ(deviceSessionMessageFor(SshMessages::kLoginFailed, QStringLiteral("Access denied")),
              SshMessages::kLoginFailed);
    EXPECT_EQ(deviceSessionMessageFor(QStringLiteral("请输入 SSH 密码。"), std::nullopt), QStringLiteral("请输入 SSH 密码。"));
    EXPECT_EQ(deviceSessionMessageFor(SshMessages::kHostKeyChanged, std::nullopt), SshMessages::kHostKeyChanged);
}

} // namespace
