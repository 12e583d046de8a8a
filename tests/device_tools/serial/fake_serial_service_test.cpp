#include "device_tools/serial/serial_task_support.h"
#include "support/fake_serial_device_service.h"

#include <gtest/gtest.h>

namespace {

using Kind = FakeSerialEvent::Kind;

// A device that answers "SYNC" with "OK", and reports garbage whenever it is reset.
class ResetChattyPeer : public FakeSerialPeer {
public:
    void received(FakeSerialConnection &connection, const QByteArray &bytes) override
    {
        if (bytes == "SYNC")
            connection.sendToHost("OK");
    }
    void linesChanged(FakeSerialConnection &connection, bool dtr, bool rts) override
    {
        resets.append({dtr, rts});
        connection.sendToHost("boot noise");
    }
    QList<std::pair<bool, bool>> resets;
};

struct Fixture {
    Fixture()
    {
        service.setPeer(peer);
        service.setClock([this] { return now; });
        SerialConnectionOptions options{QStringLiteral(" /dev/ttyUSB0 ")};
        options.parity = 2;
        auto opened = runValueTask(service.open(options));
        connection = service.lastConnection();
        QObject::connect(connection->input(), &SerialInputStream::received,
                         [this](const QByteArray &chunk) { received += chunk; });
        connection->input()->listen();
    }
    std::shared_ptr<ResetChattyPeer> peer = std::make_shared<ResetChattyPeer>();
    FakeSerialDeviceService service;
    std::chrono::milliseconds now{0};
    std::shared_ptr<FakeSerialConnection> connection;
    QByteArray received;
};

TEST(FakeSerialService, RecordsLineChangesAndBaudRateWithTheirTimes)
{
    Fixture f;
    ASSERT_TRUE(f.connection);
    EXPECT_EQ(f.service.openedWith().value(0).portName, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(f.connection->options().parity, 2);
    EXPECT_TRUE(f.connection->dtr() && f.connection->rts());

    // A classic reset into the bootloader: only the lines given change.
    EXPECT_FALSE(runTask(f.connection->setSignals(false, true)).failed);
    f.now = std::chrono::milliseconds(100);
    EXPECT_FALSE(runTask(f.connection->setSignals(true, std::nullopt)).failed);
    f.now = std::chrono::milliseconds(150);
    EXPECT_FALSE(runTask(f.connection->setSignals(std::nullopt, false)).failed);
    EXPECT_FALSE(runTask(f.connection->setBaudRate(921600)).failed);
    EXPECT_EQ(f.connection->baudRate(), 921600);
    EXPECT_EQ(runTask(f.connection->setBaudRate(0)).message, QStringLiteral("波特率必须大于 0。"));

    const QList<std::pair<bool, bool>> lines = {{false, true}, {true, true}, {true, false}};
    EXPECT_EQ(f.peer->resets, lines);
    const auto &events = f.service.events();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].kind, Kind::opened);
    EXPECT_EQ(events[0].baudRate, 115200);
    EXPECT_EQ(events[2].at, std::chrono::milliseconds(100));
    EXPECT_EQ(events[3].at, std::chrono::milliseconds(150));
    EXPECT_EQ(events[4].kind, Kind::baudRate);
    EXPECT_EQ(events[4].baudRate, 921600);
}

TEST(FakeSerialService, FlushDiscardsWhatArrivedBeforeItAndKeepsLaterAnswers)
{
    Fixture f;
    ASSERT_TRUE(f.connection);
    EXPECT_FALSE(runTask(f.connection->setSignals(false, true)).failed); // device prints noise
    EXPECT_FALSE(runTask(f.connection->flushInput()).failed);
    EXPECT_FALSE(runTask(writeSerialFully(*f.connection, "SYNC", QStringLiteral("同步"))).failed);
    ASSERT_TRUE(spinUntil([&] { return !f.received.isEmpty(); }));
    EXPECT_EQ(f.received, "OK");

    // Without the flush the noise comes first.
    f.received.clear();
    EXPECT_FALSE(runTask(f.connection->setSignals(true, true)).failed);
    EXPECT_FALSE(runTask(writeSerialFully(*f.connection, "SYNC", QStringLiteral("同步"))).failed);
    ASSERT_TRUE(spinUntil([&] { return f.received.size() >= 12; }));
    EXPECT_EQ(f.received, "boot noiseOK");

    std::vector<Kind> kinds;
    for (const auto &event : f.service.events())
        kinds.push_back(event.kind);
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::opened, Kind::lines, Kind::flushInput, Kind::write, Kind::lines,
                                        Kind::write}));
}

TEST(FakeSerialService, FailsLikeTheRealServiceWhenToldOrClosed)
{
    Fixture f;
    ASSERT_TRUE(f.connection);
    bool inputEnded = false;
    QString inputFailure;
    QObject::connect(f.connection->input(), &SerialInputStream::failed, [&](const QString &m) { inputFailure = m; });
    QObject::connect(f.connection->input(), &SerialInputStream::finished, [&] { inputEnded = true; });

    f.connection->failNextConfiguration(QStringLiteral("串口配置失败：Input/output error"));
    EXPECT_EQ(runTask(f.connection->setSignals(true, true)).message, QStringLiteral("串口配置失败：Input/output error"));
    f.connection->failNextWrite(QStringLiteral("串口写入失败：Input/output error"));
    EXPECT_EQ(runValueTask(f.connection->write("x")).outcome.message, QStringLiteral("串口写入失败：Input/output error"));
    f.connection->failInput(QStringLiteral("Device disconnected"));
    EXPECT_EQ(inputFailure, QStringLiteral("串口读取失败：Device disconnected"));
    EXPECT_TRUE(inputEnded);

    EXPECT_FALSE(runTask(f.connection->close()).failed);
    EXPECT_FALSE(runTask(f.connection->close()).failed);
    const QString closed = QStringLiteral("串口连接已经关闭。");
    EXPECT_EQ(runValueTask(f.connection->write("x")).outcome.message, closed);
    EXPECT_EQ(runTask(f.connection->setBaudRate(9600)).message, closed);
    EXPECT_EQ(runTask(f.connection->flushInput()).message, closed);

    f.service.failNextOpen(QStringLiteral("串口打开失败：SerialPortError: Permission denied, errno = 13"));
    EXPECT_EQ(runValueTask(f.service.open(SerialConnectionOptions{QStringLiteral("/dev/ttyUSB0")})).outcome.message,
              QStringLiteral("串口打开失败：SerialPortError: Permission denied, errno = 13"));
    EXPECT_EQ(runValueTask(f.service.open(SerialConnectionOptions{QStringLiteral(" ")})).outcome.message,
              QStringLiteral("请选择串口。"));
}

} // namespace
