#include "device_tools/serial/lib_serial_connection.h"
#include "device_tools/serial/lib_serial_device_service.h"
#include "device_tools/serial/serial_task_support.h"
#include "fixtures/serial_pty/termios_serial_port_api.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <cerrno>
#include <termios.h>

namespace {

SerialConnectionOptions optionsFor(const PtyPair &pty, SerialReadMode mode)
{
    SerialConnectionOptions options;
    options.portName = QStringLiteral("  ") + QString::fromUtf8(pty.slavePath()) + QStringLiteral("\t");
    options.readMode = mode;
    return options;
}

std::shared_ptr<SerialConnection> openOrFail(LibSerialDeviceService &service, const SerialConnectionOptions &options)
{
    auto opened = runValueTask(service.open(options));
    EXPECT_FALSE(opened.outcome.failed) << opened.outcome.message.toStdString();
    return opened.value.value_or(nullptr);
}

// Collects what the input stream delivers.
struct InputRecorder {
    explicit InputRecorder(SerialInputStream *input)
    {
        QObject::connect(input, &SerialInputStream::received, [this](const QByteArray &chunk) {
            bytes += chunk;
            ++chunks;
        });
        QObject::connect(input, &SerialInputStream::failed, [this](const QString &message) { failures << message; });
        QObject::connect(input, &SerialInputStream::finished, [this] { finished = true; });
    }
    QByteArray bytes;
    int chunks = 0;
    QStringList failures;
    bool finished = false;
};

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

class SerialServiceOverPty : public ::testing::TestWithParam<SerialReadMode> {};

TEST_P(SerialServiceOverPty, EchoesOneMebibyteWithoutLoss)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isOpen());
    LibSerialDeviceService service(termiosSerialPortApi());
    auto connection = openOrFail(service, optionsFor(pty, GetParam()));
    ASSERT_TRUE(connection);
    InputRecorder recorder(connection->input());
    connection->input()->listen();
    PtyEchoPeer peer(pty.masterFd());

    const QByteArray payload = randomBytes(1 << 20);
    const TaskOutcome written = runTask(writeSerialFully(*connection, payload, QStringLiteral("回显")));
    ASSERT_FALSE(written.failed) << written.message.toStdString();
    ASSERT_TRUE(spinUntil([&] { return recorder.bytes.size() >= payload.size(); }, 60000));
    EXPECT_EQ(recorder.bytes.size(), payload.size());
    EXPECT_TRUE(recorder.bytes == payload);
    EXPECT_TRUE(recorder.failures.isEmpty());

    peer.stop();
    EXPECT_FALSE(runTask(connection->close()).failed);
    EXPECT_TRUE(recorder.finished);
}

TEST_P(SerialServiceOverPty, CloseWhileReadPendingEndsCleanlyAndOnlyOnce)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isOpen());
    int closes = 0;
    int frees = 0;
    auto api = std::make_shared<SerialPortApi>(*termiosSerialPortApi());
    api->close = [inner = api->close, &closes](SerialPortHandle port) {
        ++closes;
        return inner(port);
    };
    api->freePort = [inner = api->freePort, &frees](SerialPortHandle port) {
        ++frees;
        inner(port);
    };
    LibSerialDeviceService service(api);
    SerialConnectionOptions options = optionsFor(pty, GetParam());
    options.readTimeout = std::chrono::milliseconds(200);
    auto connection = openOrFail(service, options);
    ASSERT_TRUE(connection);
    InputRecorder recorder(connection->input());
    connection->input()->listen();
    ASSERT_TRUE(pty.writeAll("ping"));
    ASSERT_TRUE(spinUntil([&] { return recorder.bytes == "ping"; }));

    // The reader is now waiting for more; two closes share one.
    auto first = startTask(connection->close());
    auto second = startTask(connection->close());
    ASSERT_TRUE(spinUntil([&] { return first->finished && second->finished; }));
    EXPECT_FALSE(first->failed) << first->message.toStdString();
    EXPECT_FALSE(second->failed);
    EXPECT_TRUE(recorder.finished);
    EXPECT_TRUE(recorder.failures.isEmpty());
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(frees, 1);
    EXPECT_FALSE(runTask(connection->close()).failed);
    EXPECT_EQ(closes, 1);

    auto *lines = dynamic_cast<SerialControlLines *>(connection.get());
    auto *baud = dynamic_cast<SerialBaudRateControl *>(connection.get());
    auto *buffer = dynamic_cast<SerialBufferControl *>(connection.get());
    ASSERT_TRUE(lines && baud && buffer);
    const QString closed = QStringLiteral("串口连接已经关闭。");
    EXPECT_EQ(runValueTask(connection->write("x")).outcome.message, closed);
    EXPECT_EQ(runTask(baud->setBaudRate(9600)).message, closed);
    EXPECT_EQ(runTask(lines->setSignals(true, std::nullopt)).message, closed);
    EXPECT_EQ(runTask(buffer->flushInput()).message, closed);
}

TEST_P(SerialServiceOverPty, ReadFailureEndsTheStreamWithTheReadMessage)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isOpen());
    auto api = std::make_shared<SerialPortApi>(*termiosSerialPortApi());
    api->blockingRead = [](SerialPortHandle, char *, std::size_t, unsigned) {
        errno = EIO;
        return -2;
    };
    api->inputWaiting = [](SerialPortHandle) {
        errno = EIO;
        return -2;
    };
    LibSerialDeviceService service(api);
    auto connection = openOrFail(service, optionsFor(pty, GetParam()));
    ASSERT_TRUE(connection);
    InputRecorder recorder(connection->input());
    connection->input()->listen();
    ASSERT_TRUE(pty.writeAll("x")); // wakes the event reader
    ASSERT_TRUE(spinUntil([&] { return recorder.finished; }));
    EXPECT_EQ(recorder.failures, QStringList{QStringLiteral("串口读取失败：Input/output error")});
    EXPECT_FALSE(runTask(connection->close()).failed);
}

INSTANTIATE_TEST_SUITE_P(BothReaders, SerialServiceOverPty,
                         ::testing::Values(SerialReadMode::eventDriven, SerialReadMode::blocking),
                         [](const ::testing::TestParamInfo<SerialReadMode> &info) {
                             return std::string(info.param == SerialReadMode::blocking ? "blocking" : "eventDriven");
                         });

TEST(SerialServiceWrite, DriverThatAcceptsNothingTimesOutWithTheMessage)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isOpen());
    LibSerialDeviceService service(termiosSerialPortApi());
    auto connection = openOrFail(service, optionsFor(pty, SerialReadMode::eventDriven));
    ASSERT_TRUE(connection);

    // Nobody reads the master side, so the pty fills up and then accepts nothing.
    const QByteArray block(64 * 1024, 'a');
    QString failure;
    for (int i = 0; i < 1000 && failure.isEmpty(); ++i) {
        auto written = runValueTask(connection->write(block));
        if (written.outcome.failed)
            failure = written.outcome.message;
    }
    EXPECT_EQ(failure, QStringLiteral("串口写入超时（1200 ms 内驱动未接受数据）。请确认设备仍已连接、处于烧录模式，且串口未被其他程序占用。"));
    EXPECT_FALSE(runTask(connection->close()).failed);
}

TEST(SerialServiceWrite, RetriesWhileTemporarilyUnavailableAndReportsOtherFailures)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isOpen());
    int refusals = 0;
    int failWith = EAGAIN;
    auto api = std::make_shared<SerialPortApi>(*termiosSerialPortApi());
    api->nonblockingWrite = [inner = api->nonblockingWrite, &refusals, &failWith](SerialPortHandle port,
                                                                                 const char *data, std::size_t size) {
        if (refusals > 0) {
            --refusals;
            errno = failWith;
            return -2;
        }
        return inner(port, data, size);
    };
    LibSerialDeviceService service(api);
    auto connection = openOrFail(service, optionsFor(pty, SerialReadMode::eventDriven));
    ASSERT_TRUE(connection);

    refusals = 5;
    auto accepted = runValueTask(connection->write("hello"));
    EXPECT_FALSE(accepted.outcome.failed) << accepted.outcome.message.toStdString();
    EXPECT_EQ(accepted.value, 5);
    EXPECT_EQ(refusals, 0);
    EXPECT_EQ(pty.readAvailable(1000), "hello");

    failWith = EIO;
    refusals = 1;
    EXPECT_EQ(runValueTask(connection->write("x")).outcome.message, QStringLiteral("串口写入失败：Input/output error"));

    EXPECT_EQ(runValueTask(connection->write(QByteArray())).value, 0);
    EXPECT_FALSE(runTask(connection->close()).failed);
}

TEST(SerialServiceWrite, CloseDuringRetryGivesTheClosedMessage)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isOpen());
    auto api = std::make_shared<SerialPortApi>(*termiosSerialPortApi());
    api->nonblockingWrite = [](SerialPortHandle, const char *, std::size_t) { return 0; };
    LibSerialDeviceService service(api);
    auto connection = openOrFail(service, optionsFor(pty, SerialReadMode::eventDriven));
    ASSERT_TRUE(connection);
    auto written = startTask([](std::shared_ptr<SerialConnection> c) -> QCoro::Task<> { co_await c->write("x"); }(connection));
    EXPECT_FALSE(runTask(connection->close()).failed);
    ASSERT_TRUE(spinUntil([&] { return written->finished; }));
    EXPECT_EQ(written->message, QStringLiteral("串口连接已经关闭。"));
}

TEST(SerialServiceSettings, BaudRateFlushAndControlLinesOverPty)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isOpen());
    LibSerialDeviceService service(termiosSerialPortApi());
    auto connection = openOrFail(service, optionsFor(pty, SerialReadMode::eventDriven));
    ASSERT_TRUE(connection);
    auto *baud = dynamic_cast<SerialBaudRateControl *>(connection.get());
    auto *lines = dynamic_cast<SerialControlLines *>(connection.get());
    auto *buffer = dynamic_cast<SerialBufferControl *>(connection.get());
    ASSERT_TRUE(baud && lines && buffer);

    EXPECT_FALSE(runTask(baud->setBaudRate(460800)).failed);
    termios tio{};
    ASSERT_EQ(tcgetattr(pty.masterFd(), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), speed_t(B460800));
    EXPECT_EQ(runTask(baud->setBaudRate(0)).message, QStringLiteral("波特率必须大于 0。"));
    EXPECT_EQ(runTask(baud->setBaudRate(12345)).message, QStringLiteral("串口配置失败：Invalid argument"));
    // A pseudo-terminal has no modem lines.
    EXPECT_EQ(runTask(lines->setSignals(true, false)).message,
              QStringLiteral("串口配置失败：Inappropriate ioctl for device"));

    // Input waiting before the flush is gone; what comes after it is delivered.
    ASSERT_TRUE(pty.writeAll("stale"));
    ASSERT_TRUE(pty.slaveReadable(5000));
    EXPECT_FALSE(runTask(buffer->flushInput()).failed);
    InputRecorder recorder(connection->input());
    connection->input()->listen();
    ASSERT_TRUE(pty.writeAll("fresh"));
    ASSERT_TRUE(spinUntil([&] { return recorder.bytes.size() >= 5; }));
    EXPECT_EQ(recorder.bytes, "fresh");
    EXPECT_FALSE(runTask(connection->close()).failed);
}

TEST(SerialServiceOpen, FailuresCarryTheirMessagesAndLeaveNoPortOpen)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isOpen());
    int opened = 0;
    int freed = 0;
    int refuseOpenWith = 0;
    auto api = std::make_shared<SerialPortApi>(*termiosSerialPortApi());
    api->getPortByName = [inner = api->getPortByName, &opened](const QByteArray &name, SerialPortHandle *port) {
        const int result = inner(name, port);
        if (result == 0)
            ++opened;
        return result;
    };
    api->freePort = [inner = api->freePort, &freed](SerialPortHandle port) {
        ++freed;
        inner(port);
    };
    api->open = [inner = api->open, &refuseOpenWith](SerialPortHandle port) {
        if (refuseOpenWith) {
            errno = refuseOpenWith;
            return -2;
        }
        return inner(port);
    };
    LibSerialDeviceService service(api);

    SerialConnectionOptions options;
    options.portName = QStringLiteral("   ");
    auto blank = runValueTask(service.open(options));
    EXPECT_EQ(blank.outcome.message, QStringLiteral("请选择串口。"));
    EXPECT_EQ(opened, 0);

    options.portName = QStringLiteral("/dev/orvexdeck-no-such-port");
    EXPECT_EQ(runValueTask(service.open(options)).outcome.message,
              QStringLiteral("串口打开失败：SerialPortError: No such file or directory, errno = 2"));

    refuseOpenWith = EACCES;
    options.portName = QString::fromUtf8(pty.slavePath());
    EXPECT_EQ(runValueTask(service.open(options)).outcome.message,
              QStringLiteral("串口打开失败：SerialPortError: Permission denied, errno = 13"));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(freed, 1);
}

TEST(SerialServiceOpen, RealLibraryRefusesUnknownPortWithOpenMessage)
{
    auto opened = runValueTask(LibSerialDeviceService::instance().open(
        SerialConnectionOptions{QStringLiteral("/dev/orvexdeck-no-such-port")}));
    EXPECT_TRUE(opened.outcome.failed);
    EXPECT_TRUE(opened.outcome.message.startsWith(QStringLiteral("串口打开失败：SerialPortError")))
        << opened.outcome.message.toStdString();
}

} // namespace
