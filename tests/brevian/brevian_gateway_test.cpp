#include "brevian_gateway_peer.h"

#include "fixtures/net/unused_loopback_port.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

// The arm's gateway client against the scripted gateway: addresses, every way an answer
// can fail, what a state answer reads as, and the command bodies byte for byte.
namespace {

using brevian_peer::failureOf;
using brevian_peer::GatewayClient;

class BrevianGatewayClient : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(peer.start()); }
    void TearDown() override { qunsetenv("ORVEXDECK_BREVIAN_BASE_URL"); }

    FakeBrevianGateway peer;
};

TEST_F(BrevianGatewayClient, BaseAddressComesFromTheVariableWithItsPathReplaced)
{
    const struct {
        const char *variable; // nullptr: unset
        const char *host;
        const char *stateAddress;
    } cases[] = {
        {nullptr, "192.0.2.7", "http://192.0.2.7:8080/state"},
        {"   ", "192.0.2.7", "http://192.0.2.7:8080/state"},
        {"", "robot.local", "http://robot.local:8080/state"},
        {" https://arm.example:9443/api/v1?token=a ", "192.0.2.7", "https://arm.example:9443/state?token=a"},
        {"http://10.0.0.5:81", "192.0.2.7", "http://10.0.0.5:81/state"},
    };
    for (const auto &c : cases) {
        if (c.variable)
            qputenv("ORVEXDECK_BREVIAN_BASE_URL", c.variable);
        else
            qunsetenv("ORVEXDECK_BREVIAN_BASE_URL");
        const BrevianGateway gateway(brevianGatewayBaseUri(QString::fromLatin1(c.host)), nullptr);
        EXPECT_EQ(gateway.addressOf(QStringLiteral("/state")).toString(), QString::fromLatin1(c.stateAddress))
            << (c.variable ? c.variable : "(unset)");
    }

    // A real read through a base with blanks, its own port and a path.
    qputenv("ORVEXDECK_BREVIAN_BASE_URL", QStringLiteral("  %1/deep/base  ").arg(peer.baseUrl()).toUtf8());
    QNetworkAccessManager http;
    const BrevianGateway gateway(brevianGatewayBaseUri(QStringLiteral("192.0.2.7")), &http);
    const BrevianState state = awaitTask(gateway.getState());
    EXPECT_EQ(state.names.size(), 5);
    ASSERT_EQ(peer.requests().size(), 1);
    EXPECT_EQ(peer.requests().first().value("target").toString(), QStringLiteral("/state"));
    EXPECT_TRUE(peer.requests().first().value("raw").toString().startsWith(QStringLiteral("GET /state HTTP/1.1\r\n")));
}

TEST_F(BrevianGatewayClient, AnswersThatAreNotAStateFailWithTheirOwnSentence)
{
    const QString unreachable = QStringLiteral("无法连接到机械臂，请检查网络与设备服务后重试。");
    const QString serviceError = QStringLiteral("机械臂服务出错，请稍后重试。");
    const QString malformed = QStringLiteral("机械臂响应格式异常。");
    const QString stateMalformed = QStringLiteral("机械臂状态格式异常。");
    const struct {
        int status;
        const char *body;
        QString failure; // "" succeeds; "plain": a failure that is not the gateway's
    } cases[] = {
        {201, R"({"joint_state":{"name":[],"position":[]}})", serviceError},
        {204, "", serviceError},
        {500, R"({"ok":true})", serviceError},
        {404, R"({"joint_state":{}})", serviceError},
        {200, "[1,2,3]", malformed},
        {200, "joint_state: yes", malformed},
        {200, R"("text")", malformed},
        {200, "", malformed},
        {200, R"({"ok":false})", QStringLiteral("机械臂操作失败。")},
        {200, R"({"ok":false,"error":"limit"})", QStringLiteral("机械臂操作失败。limit")},
        {200, R"({"ok":false,"error":" limit "})", QStringLiteral("机械臂操作失败。 limit")},
        {200, R"({"ok":false,"error":null})", QStringLiteral("机械臂操作失败。")},
        {200, R"({"ok":false,"error":42})", QStringLiteral("机械臂操作失败。42")},
        {200, R"({"ok":"no","joint_state":{}})", QString()},
        {200, R"({"objects":[]})", stateMalformed},
        {200, R"({"joint_state":[1]})", stateMalformed},
        {200, R"({"joint_state":{}})", QString()},
        {200, R"({"joint_state":{"name":null,"position":null}})", QString()},
        {200, R"({"joint_state":{"name":["a"],"position":["0.5"]}})", QStringLiteral("plain")},
        {200, R"({"joint_state":{"name":"joint1","position":[]}})", QStringLiteral("plain")},
        {200, R"({"joint_state":{},"simulator":{"ready":"yes"}})", QStringLiteral("plain")},
        {200, R"({"joint_state":{},"objects":[{"pose":{"position":{"x":"1"}}}]})", QStringLiteral("plain")},
    };
    GatewayClient client(peer);
    for (const auto &c : cases) {
        ASSERT_TRUE(peer.answer(QStringLiteral("/state"), c.status, QString::fromUtf8(c.body)));
        EXPECT_EQ(failureOf(client.gateway.getState()), c.failure) << c.status << " " << c.body;
    }
}

TEST_F(BrevianGatewayClient, AStateReadsAsNamesPositionsObjectsAndTheSimulatorFlag)
{
    ASSERT_TRUE(peer.answer(QStringLiteral("/state"), 200, QStringLiteral(R"({
        "joint_state": {"name": ["joint1","joint2","joint3","joint4",7], "position": [0.5,-1,0.25,2]},
        "objects": [
            {"name":"cube","kind":"box","pose":{"position":{"y":0.2,"z":0.05}},"static":true,"attached":1,"color":"red"},
            {"name":"no pose"},
            {"name":"flat","pose":{"orientation":{}}},
            {"name":"odd","pose":{"position":[1,2,3]}},
            "not an object",
            {"kind":"ball","pose":{"position":{"x":1,"y":2,"z":3}},"attached":true}
        ],
        "simulator": {"backend":"mujoco"}})").simplified()));
    GatewayClient client(peer);
    const BrevianState state = awaitTask(client.gateway.getState());
    EXPECT_EQ(state.names, (QList<QString>{"joint1", "joint2", "joint3", "joint4", "7"}));
    EXPECT_EQ(state.positions, (QList<double>{0.5, -1, 0.25, 2}));
    EXPECT_FALSE(state.simulatorReady.has_value()) << "no ready member gives none";

    const struct {
        const char *name;
        std::optional<double> position;
    } lookups[] = {{"joint1", 0.5}, {"joint4", 2.0}, {"7", std::nullopt}, {"joint9", std::nullopt}, {"", std::nullopt}};
    for (const auto &lookup : lookups)
        EXPECT_EQ(state.positionFor(QString::fromLatin1(lookup.name)), lookup.position) << lookup.name;

    ASSERT_EQ(state.objects.size(), 2) << "objects without pose.position are skipped";
    const BrevianObject &cube = state.objects.at(0);
    EXPECT_EQ(cube.name, QStringLiteral("cube"));
    EXPECT_EQ(cube.kind, QStringLiteral("box"));
    EXPECT_EQ(cube.x, 0.0) << "a missing coordinate is 0";
    EXPECT_EQ(cube.y, 0.2);
    EXPECT_TRUE(cube.isStatic);
    EXPECT_FALSE(cube.attached) << "only JSON true counts";
    EXPECT_EQ(cube.color, QStringLiteral("red"));
    const BrevianObject &ball = state.objects.at(1);
    EXPECT_EQ(ball.name, QString());
    EXPECT_EQ(ball.z, 3.0);
    EXPECT_TRUE(ball.attached);
    EXPECT_FALSE(ball.color.has_value());

    ASSERT_TRUE(peer.answer(QStringLiteral("/state"), 200, QStringLiteral(R"({"joint_state":{},"simulator":{"ready":false}})")));
    EXPECT_EQ(awaitTask(client.gateway.getState()).simulatorReady, std::optional<bool>(false));
}

TEST_F(BrevianGatewayClient, GraspStateAndConfigurationReadWhatTheyFind)
{
    GatewayClient client(peer);
    const struct {
        const char *body;
        const char *status;
        bool attached;
        std::optional<QString> object;
    } grasps[] = {
        {R"({"grasp":{"status":"holding","attached":true,"object":"cube"}})", "holding", true, QStringLiteral("cube")},
        {R"({"grasp":{"attached":"true"}})", "unknown", false, std::nullopt},
        {R"({"grasp":[1]})", "unknown", false, std::nullopt},
        {R"({})", "unknown", false, std::nullopt},
    };
    for (const auto &g : grasps) {
        ASSERT_TRUE(peer.answer(QStringLiteral("/grasp/state"), 200, QString::fromUtf8(g.body)));
        const BrevianGraspState grasp = awaitTask(client.gateway.graspState());
        EXPECT_EQ(grasp.status, QString::fromLatin1(g.status)) << g.body;
        EXPECT_EQ(grasp.attached, g.attached) << g.body;
        EXPECT_EQ(grasp.object, g.object) << g.body;
    }

    ASSERT_TRUE(peer.answer(QStringLiteral("/kinematics/config"), 200,
                            QStringLiteral(R"({"pulse_map":{"joint1":[0,1000],"joint2":"x"},"link":[0.1,0.2]})")));
    const BrevianConfig config = awaitTask(client.gateway.getConfig());
    ASSERT_EQ(config.pulseMap.size(), 1u) << "members that are not lists are left out";
    EXPECT_EQ(config.pulseMap.at(QStringLiteral("joint1")), (QVariantList{0.0, 1000.0}));
    EXPECT_EQ(config.links, (QList<double>{0.1, 0.2}));
}

TEST_F(BrevianGatewayClient, CommandsAndTheSceneResetSendExactBodies)
{
    GatewayClient client(peer);
    const QList<std::pair<QString, int>> initial{
        {"joint1", 500}, {"joint2", 500}, {"joint3", 500}, {"joint4", 500}, {"joint5", 500}};
    const struct {
        std::chrono::microseconds duration;
        int gripper;
        QList<std::pair<QString, int>> joints;
        const char *body;
    } cases[] = {
        {std::chrono::milliseconds(800), 200, initial,
         R"({"unit":"pulse","duration":0.8,"arm":{"joint1":500,"joint2":500,"joint3":500,"joint4":500,"joint5":500},"gripper":200})"},
        {std::chrono::milliseconds(1500), 0, {{"joint3", 1000}, {"joint1", 0}},
         R"({"unit":"pulse","duration":1.5,"arm":{"joint3":1000,"joint1":0},"gripper":0})"},
        {std::chrono::microseconds(999999), 1000, {}, R"({"unit":"pulse","duration":0.999,"arm":{},"gripper":1000})"},
        {std::chrono::milliseconds(1000), 5, {{"joint5", 7}}, R"({"unit":"pulse","duration":1.0,"arm":{"joint5":7},"gripper":5})"},
    };
    for (const auto &c : cases) {
        const int before = peer.requests(QStringLiteral("/command")).size();
        awaitTask(client.gateway.command(c.duration, c.gripper, c.joints));
        const QList<QJsonObject> sent = peer.requests(QStringLiteral("/command"));
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.last().value("method").toString(), QStringLiteral("POST"));
        EXPECT_EQ(sent.last().value("body").toString(), QString::fromLatin1(c.body));
        EXPECT_TRUE(sent.last().value("raw").toString().contains(QStringLiteral("\r\nContent-Type: application/json\r\n")));
    }
    awaitTask(client.gateway.resetWorld());
    ASSERT_EQ(peer.requests(QStringLiteral("/reset_world")).size(), 1);
    EXPECT_EQ(peer.requests(QStringLiteral("/reset_world")).first().value("body").toString(), QStringLiteral("{}"));

    ASSERT_TRUE(peer.answer(QStringLiteral("/command"), 200, QStringLiteral(R"({"ok":false,"error":"limit"})")));
    EXPECT_EQ(failureOf(client.gateway.command(std::chrono::milliseconds(800), 200, initial)),
              QStringLiteral("机械臂操作失败。limit"));
}

TEST_F(BrevianGatewayClient, AHangingOrMissingPeerFailsAsUnreachable)
{
    const QString unreachable = QStringLiteral("无法连接到机械臂，请检查网络与设备服务后重试。");
    ASSERT_TRUE(peer.hang(QStringLiteral("/state")));
    GatewayClient client(peer);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(failureOf(client.gateway.getState(), 30000), unreachable);
    EXPECT_GE(timer.elapsed(), 5500) << "the whole exchange has 6 s";
    EXPECT_LT(timer.elapsed(), 15000);

    QNetworkAccessManager http;
    const BrevianGateway nobody(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(unusedLoopbackPort())), &http);
    EXPECT_EQ(failureOf(nobody.getState()), unreachable);
    const BrevianGateway closed(QUrl(peer.baseUrl()), nullptr);
    EXPECT_EQ(failureOf(closed.command(std::chrono::milliseconds(800), 200, {})), unreachable)
        << "a closed client reaches nothing";
}

} // namespace
