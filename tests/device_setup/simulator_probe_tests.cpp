#include "device_tools/ssh/ssh_test_support.h"

#include "device_setup/simulator_probe.h"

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
