/*
 * Drives the RPC client over loopback HTTP against a scripted peer and checks both directions: the
 * request bytes it sends and what it makes of each answer. A test scripts an answer under a method
 * name, awaits the client call, then compares the result or reads the recorded bodies back.
 * Scripting has to come before the call it is meant for. Failures are compared as text, so the
 * sentences below must match the client's word for word. The fixture gives each test its own
 * started peer, so recorded requests start empty.
 */
#include "dovrel_rpc_peer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <gtest/gtest.h>

// The humanoid's JSON-RPC client against the scripted server: the request on the wire,
// every answer shape the robot or a broken server may give, and the calls' params.
namespace {

using dovrel_peer::failureOf;
using dovrel_peer::rpcFor;
using dovrel_peer::paramsOf;
using Json = DovrelRpc::Json;

const QString kUnreachable = QStringLiteral("无法连接到机器人，请检查网络与机器人服务后重试。");
const QString kServiceError = QStringLiteral("机器人服务出错，请稍后重试。");
const QString kMalformed = QStringLiteral("机器人响应格式异常。");
const QString kCallFailed = QStringLiteral("机器人调用失败。");
// A prefix rather than a whole sentence: the robot's own detail follows it directly, without a
// space.
const QString kRefused = QStringLiteral("机器人操作失败。");

// "value <JSON>", "none", or "fail <message>".
QString outcomeOf(QCoro::Task<std::optional<Json>> task)
{
    // Only DovrelRpcException becomes text here. An exception of another kind leaves the helper
    // and fails the test, whereas failureOf reports it as "plain".
    try {
        const std::optional<Json> value = awaitTask(std::move(task));
        // dump() keeps the quotes of a JSON string, so the text "5" and the number 5 give
        // different outcomes.
        return value ? QStringLiteral("value ") + QString::fromStdString(value->dump()) : QStringLiteral("none");
    } catch (const DovrelRpcException &error) {
        return QStringLiteral("fail ") + error.message();
    }
}

class DovrelRpcOverServer : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a peer that
    // isn't listening.
    void SetUp() override { ASSERT_TRUE(peer.start()); }
    FakeDovrelRpc peer;
};

TEST_F(DovrelRpcOverServer, SendsOrderedRequestsWithRisingIdsAlsoAfterAFailure)
{
    auto rpc = rpcFor(peer);
    // Scripted for one call: the first heartbeat meets the 500, the second gets the peer's
    // ordinary answer.
    ASSERT_TRUE(peer.once(QStringLiteral("Heartbeat"), QStringLiteral("status 500")));
    EXPECT_EQ(failureOf(rpc->heartbeat()), kServiceError);
    EXPECT_EQ(failureOf(rpc->heartbeat()), QString());
    const QStringList bodies = peer.bodies();
    ASSERT_EQ(bodies.size(), 2);
    // The whole body is compared, which pins the key order as well as the values. The failed call
    // has used up id 1, so the next one carries 2.
    EXPECT_EQ(bodies.at(0), QStringLiteral(R"({"jsonrpc":"2.0","method":"Heartbeat","params":[],"id":1})"));
    EXPECT_EQ(bodies.at(1), QStringLiteral(R"({"jsonrpc":"2.0","method":"Heartbeat","params":[],"id":2})"));
    const QString raw = peer.requests().at(0).value(QStringLiteral("raw")).toString();
    EXPECT_TRUE(raw.startsWith(QStringLiteral("POST / HTTP/1.1\r\n"))) << raw.toStdString();
    EXPECT_TRUE(raw.contains(QStringLiteral("Content-Type: application/json; charset=utf-8\r\n"))) << raw.toStdString();
    EXPECT_EQ(rpc->uri(), QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(peer.port())));
    EXPECT_EQ(DovrelRpc(QStringLiteral("192.168.149.1")).mjpgUrl(),
              QStringLiteral("http://192.168.149.1:8080/?action=stream"));
}

TEST_F(DovrelRpcOverServer, TurnsEveryAnswerShapeIntoAValueOrTheUsersSentence)
{
    // In a result list the first element is the verdict and the second the value or the detail;
    // further ones are ignored, so [true,{"a":1},9] yields {"a":1}. Only a literal true is
    // success: [1, 2] is a refusal with detail 2. A blank detail is dropped. An empty list or a
    // result that is no list passes through whole, while null or a missing result gives none.
    const struct {
        const char *script;   // the fake's kind and rest
        QString outcome;
    } cases[] = {
        {"status 500", QStringLiteral("fail ") + kServiceError},
        {"status 404", QStringLiteral("fail ") + kServiceError},
        {"body - not json", QStringLiteral("fail ") + kMalformed},
        {"body - [1,2]", QStringLiteral("fail ") + kCallFailed},
        {"error", QStringLiteral("fail ") + kCallFailed},
        {R"(body - {"error":null,"result":[true,5]})", QStringLiteral("value 5")},
        {"result [true]", QStringLiteral("none")},
        {"result []", QStringLiteral("value []")},
        {R"(result "text")", QStringLiteral("value \"text\"")},
        {"result null", QStringLiteral("none")},
        {R"(body - {"id":1})", QStringLiteral("none")},
        {R"(result [true,{"a":1},9])", QStringLiteral("value {\"a\":1}")},
        {R"(result [false,"舵机未连接"])", QStringLiteral("fail ") + kRefused + QStringLiteral("舵机未连接")},
        {"result [0, 42]", QStringLiteral("fail ") + kRefused + QStringLiteral("42")},
        {R"(result [false,"  "])", QStringLiteral("fail ") + kRefused},
        {"result [false]", QStringLiteral("fail ") + kRefused},
        {"result [1, 2]", QStringLiteral("fail ") + kRefused + QStringLiteral("2")},
        // The body's text by its declared charset, ISO-8859-1 without one.
        {R"(body utf-8 {"result":[true,"é动作"]})", QStringLiteral("value \"é动作\"")},
        {R"(body iso-8859-1 {"result":[true,"é"]})", QStringLiteral("value \"é\"")},
        {R"(body utf-16 {"result":[true,"é动作"]})", QStringLiteral("value \"é动作\"")},
        {R"(body - {"result":[true,"é"]})", QStringLiteral("value \"Ã©\"")},
    };
    auto rpc = rpcFor(peer);
    for (const auto &c : cases) {
        // The scripts hold non-ASCII text as UTF-8. In the table's last row é travels as the two
        // bytes C3 A9, and ISO-8859-1 reads those as the two characters Ã©.
        const QString script = QString::fromUtf8(c.script);
        ASSERT_TRUE(peer.once(QStringLiteral("Probe"), script));
        EXPECT_EQ(outcomeOf(rpc->call(QStringLiteral("Probe"))), c.outcome) << c.script;
    }
}

TEST_F(DovrelRpcOverServer, ASilentServerRefusedConnectionOrClosedClientIsUnreachable)
{
    ASSERT_TRUE(peer.answer(QStringLiteral("Heartbeat"), QStringLiteral("hang")));
    // The short timeout ends the wait on the hanging answer after 400 ms instead of
    // DovrelRpc::kTimeout.
    auto quick = rpcFor(peer, std::chrono::milliseconds(400));
    EXPECT_EQ(failureOf(quick->heartbeat()), kUnreachable);

    // Listening without a port number lets the system pick a free one; after close() nothing
    // listens there, so connecting to it is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    DovrelRpc refused(QStringLiteral("127.0.0.1"), port);
    EXPECT_EQ(failureOf(refused.heartbeat()), kUnreachable);

    auto disposed = rpcFor(peer);
    // A call made after dispose() still has to end in the user's sentence, not in a failure of
    // another kind.
    disposed->dispose();
    EXPECT_EQ(failureOf(disposed->startFunc()), kUnreachable);
}

TEST_F(DovrelRpcOverServer, OperationsSendTheRobotsMethodsAndParams)
{
    auto rpc = rpcFor(peer);
    // The id comes from the first element when the value is a list, here 7. Text such as "loaded"
    // holds no id, so the requested function's own is returned, 5 for colorTrack.
    ASSERT_TRUE(peer.once(QStringLiteral("LoadFunc"), QStringLiteral("result [true,[7,1]]")));
    EXPECT_EQ(awaitTask(rpc->loadFunc(DovrelFunction::colorTrack)), 7);
    ASSERT_TRUE(peer.once(QStringLiteral("LoadFunc"), QStringLiteral(R"(result [true,"loaded"])")));
    EXPECT_EQ(awaitTask(rpc->loadFunc(DovrelFunction::colorTrack)), 5);
    EXPECT_EQ(awaitTask(rpc->loadFunc(DovrelFunction::colorClassify)), 12) << "no value: the function's own id";
    EXPECT_EQ(paramsOf(peer.bodies(QStringLiteral("LoadFunc")).at(0)), QJsonArray{5});

    EXPECT_EQ(failureOf(rpc->runAction(QStringLiteral("wave"), 3)), QString());
    EXPECT_EQ(paramsOf(peer.bodies(QStringLiteral("RunAction")).at(0)), (QJsonArray{QStringLiteral("wave"), 3}));

    EXPECT_EQ(failureOf(rpc->startFunc()), QString());
    EXPECT_EQ(failureOf(rpc->stopFunc()), QString());
    EXPECT_EQ(failureOf(rpc->unloadFunc()), QString());
    EXPECT_EQ(failureOf(rpc->stopActionGroup()), QString());
    EXPECT_EQ(failureOf(rpc->standUp()), QString());
    EXPECT_EQ(failureOf(rpc->saveServoDeviations()), QString());
    EXPECT_EQ(failureOf(rpc->unloadServos()), QString());
    // Some methods carry a fixed word as their only parameter, the others an empty list. The loop
    // below expects one body per method, so each operation is called exactly once above.
    const struct {
        const char *method;
        QJsonArray params;
    } sent[] = {
        {"StartFunc", {}},
        {"StopFunc", {}},
        {"UnloadFunc", {}},
        {"StopActionGroup", {QStringLiteral("stopActionGroup")}},
        {"StandUp", {}},
        {"SaveBusServosDeviation", {QStringLiteral("downloadDeviation")}},
        {"UnloadBusServo", {QStringLiteral("servoPowerDown")}},
    };
    for (const auto &s : sent) {
        const QStringList bodies = peer.bodies(QString::fromLatin1(s.method));
        ASSERT_EQ(bodies.size(), 1) << s.method;
        EXPECT_EQ(paramsOf(bodies.at(0)), s.params) << s.method;
    }
}

TEST_F(DovrelRpcOverServer, ServoReadsNeedAListOfWholeNumbers)
{
    auto rpc = rpcFor(peer);
    ASSERT_TRUE(peer.once(QStringLiteral("GetBusServosDeviation"), QStringLiteral("result [true,[0,-3,12]]")));
    EXPECT_EQ(awaitTask(rpc->getServoDeviations()), (QList<int>{0, -3, 12}));
    EXPECT_EQ(paramsOf(peer.bodies(QStringLiteral("GetBusServosDeviation")).at(0)),
              QJsonArray{QStringLiteral("readDeviation")});
    ASSERT_TRUE(peer.once(QStringLiteral("GetBusServosPulse"), QStringLiteral("result [true,[500,501]]")));
    EXPECT_EQ(awaitTask(rpc->getServoPulses()), (QList<int>{500, 501}));
    EXPECT_EQ(paramsOf(peer.bodies(QStringLiteral("GetBusServosPulse")).at(0)),
              QJsonArray{QStringLiteral("angularReadback")});
    // In turn: a string among the numbers, a number instead of a list, no value at all, and a
    // fraction. The robot answered true each time, so the failure is "plain" and not an RPC
    // message.
    for (const char *shape : {R"(result [true,[1,"2"]])", "result [true,7]", "result [true]", "result [true,[1.5]]"}) {
        ASSERT_TRUE(peer.once(QStringLiteral("GetBusServosPulse"), QString::fromUtf8(shape)));
        EXPECT_EQ(failureOf(rpc->getServoPulses()), QStringLiteral("plain")) << shape;
    }
}

} // namespace
