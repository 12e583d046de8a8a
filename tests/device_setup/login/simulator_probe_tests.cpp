#include "device_tools/ssh/ssh_test_support.h"

#include "device_setup/login/simulator_probe.h"

#include <QTcpServer>
#include <QTcpSocket>

using namespace ssh_test;

namespace {

// A loopback HTTP peer that answers every request with one canned response.
class CannedHttpServer {
public:
    explicit CannedHttpServer(QByteArray response) : response_(std::move(response))
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            QTcpSocket *socket = server_.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                request_ += socket->readAll();
                if (!request_.contains("\r\n\r\n"))
                    return;
                socket->write(response_);
                socket->disconnectFromHost();
            });
        });
    }
    int port() const { return server_.serverPort(); }
    const QByteArray &request() const { return request_; }

private:
    QTcpServer server_;
    QByteArray response_;
    QByteArray request_;
};

QByteArray response(int status, const QByteArray &body)
{
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

TEST(SimulatorProbe, AnswersFromTheStateDocument)
{
    struct Case {
        const char *name;
        QByteArray reply;
        bool simulator;
    };
    const std::vector<Case> cases = {
        {"backend", response(200, R"({"simulator":{"backend":"mujoco"}})"), true},
        {"state source only", response(200, R"({"simulator":{"state_source":"mujoco"},"joints":[1,2]})"), true},
        {"backend other, source mujoco", response(200, R"({"simulator":{"backend":"real","state_source":"mujoco"}})"),
         true},
        {"real robot", response(200, R"({"simulator":{"backend":"hardware"}})"), false},
        {"no marker", response(200, R"({"joints":[]})"), false},
        {"simulator is text", response(200, R"({"simulator":"mujoco"})"), false},
        {"simulator is a list", response(200, R"({"simulator":["mujoco"]})"), false},
        {"document is a list", response(200, R"([{"simulator":{"backend":"mujoco"}}])"), false},
        {"not JSON", response(200, "mujoco"), false},
        {"not UTF-8", response(200, "{\"simulator\":{\"backend\":\"mujoco\"},\"x\":\"\xff\"}"), false},
        {"status 404", response(404, R"({"simulator":{"backend":"mujoco"}})"), false},
        {"status 500", response(500, R"({"simulator":{"backend":"mujoco"}})"), false},
    };
    for (const auto &c : cases) {
        CannedHttpServer server(c.reply);
        EXPECT_EQ(await(probeIsSimulator(QStringLiteral("127.0.0.1"), server.port())), c.simulator) << c.name;
        EXPECT_TRUE(server.request().startsWith("GET /state HTTP/1.1")) << c.name;
    }
}

TEST(SimulatorProbe, UnreachableOrSilentPeersAnswerNo)
{
    EXPECT_FALSE(await(probeIsSimulator(QStringLiteral("127.0.0.1"), SshdFixture::freeLoopbackPort())));
    StallingListener silent;
    EXPECT_FALSE(await(probeIsSimulator(QStringLiteral("127.0.0.1"), silent.port(), std::chrono::milliseconds(300))));
}

} // namespace

#include "device_setup/login/local_host_resolver.h"
#include "device_setup/login/saved_device_probe.h"

namespace {

SavedDevice savedAt(const QString &host)
{
    SavedDevice device;
    device.productType = QStringLiteral("JETSON");
    device.serial = QStringLiteral("1");
    device.host = host;
    device.port = 9027;
    return device;
}

QCoro::Task<bool> answer(bool yes, QStringList *asked, QString host)
{
    asked->append(host);
    co_return yes;
}

QCoro::Task<bool> answerDevice(bool yes, QStringList *asked, SavedDevice device)
{
    asked->append(device.host);
    co_return yes;
}

TEST(SavedDeviceProbe, EitherRouteMakesTheDeviceReachable)
{
    QStringList simulatorHosts;
    QStringList loginHosts;
    const auto simulator = [&](bool yes) {
        return [&simulatorHosts, yes](QString host) { return answer(yes, &simulatorHosts, host); };
    };
    const auto login = [&](bool yes) {
        return [&loginHosts, yes](SavedDevice device) { return answerDevice(yes, &loginHosts, device); };
    };
    const QString foreign = QStringLiteral("10.77.0.5");
    EXPECT_TRUE(await(probeSavedDevice(savedAt(foreign), 22, std::chrono::seconds(1), simulator(true), login(false))));
    EXPECT_TRUE(await(probeSavedDevice(savedAt(foreign), 22, std::chrono::seconds(1), simulator(false), login(true))));
    // The losing check runs to its end (its answer dropped) before the lists are reset.
    spinUntil([] { return false; }, 400);
    simulatorHosts.clear();
    loginHosts.clear();
    EXPECT_FALSE(await(probeSavedDevice(savedAt(foreign), 22, std::chrono::seconds(1), simulator(false), login(false))));
    // Two attempts per candidate, and the login is tried at the first candidate.
    EXPECT_EQ(simulatorHosts, (QStringList{foreign, foreign}));
    EXPECT_EQ(loginHosts, QStringList{foreign});

    // A device on this machine is tried at the loopback address first.
    QString own;
    for (const auto &address : LocalHostResolver::listOwnAddresses()) {
        if (QHostAddress(address).protocol() == QAbstractSocket::IPv4Protocol)
            own = address;
    }
    if (own.isEmpty())
        return;
    simulatorHosts.clear();
    loginHosts.clear();
    EXPECT_FALSE(await(probeSavedDevice(savedAt(own), 22, std::chrono::seconds(1), simulator(false), login(false))));
    EXPECT_EQ(simulatorHosts, (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"), own, own}));
    EXPECT_EQ(loginHosts, QStringList{QStringLiteral("127.0.0.1")});
}

TEST(SavedDeviceProbe, BuiltInLoginCheckAnswersNoForAStallingPeerAndRefusals)
{
    StallingListener stalling;
    QStringList asked;
    const auto noSimulator = [&asked](QString host) { return answer(false, &asked, host); };
    // A peer that accepts TCP and never speaks cannot keep the answer pending.
    EXPECT_FALSE(await(probeSavedDevice(savedAt(QStringLiteral("127.0.0.1")), stalling.port(),
                                        std::chrono::milliseconds(400), noSimulator)));
    EXPECT_FALSE(await(probeSavedDevice(savedAt(QStringLiteral("127.0.0.1")), SshdFixture::freeLoopbackPort(),
                                        std::chrono::milliseconds(400), noSimulator)));
    // A host name is looked up (here from the hosts file) and then probed like an address.
    EXPECT_FALSE(await(probeSavedDevice(savedAt(QStringLiteral("localhost")), stalling.port(),
                                        std::chrono::milliseconds(400), noSimulator)));
}

} // namespace
