#include "device_tools/serial/lib_serial_device_service.h"
#include "device_tools/serial/serial_task_support.h"
#include "embedded/flash/firmware_flash_progress.h"
#include "support/fake_serial_device_service.h"

#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(SerialPortInfo, DisplayNameTakesTheFirstPresentLabel)
{
    struct Case {
        std::optional<QString> product, description, manufacturer;
        QString expected;
    };
    const QString name = QStringLiteral("/dev/ttyUSB0");
    const std::vector<Case> cases = {
        {QStringLiteral("CP2102"), QStringLiteral("desc"), QStringLiteral("Silicon"), QStringLiteral("/dev/ttyUSB0 · CP2102")},
        {QString(), QStringLiteral("desc"), QStringLiteral("Silicon"), name}, // present but empty wins, shows bare name
        {std::nullopt, QStringLiteral("desc"), QStringLiteral("Silicon"), QStringLiteral("/dev/ttyUSB0 · desc")},
        {std::nullopt, std::nullopt, QStringLiteral("Silicon"), QStringLiteral("/dev/ttyUSB0 · Silicon")},
        {std::nullopt, std::nullopt, std::nullopt, name},
    };
    for (const Case &c : cases) {
        SerialPortInfo info{name, c.description, c.manufacturer, c.product};
        EXPECT_EQ(info.displayName(), c.expected);
    }
}

TEST(FirmwareFlashProgress, FractionIsClampedAndZeroWithoutTotal)
{
    EXPECT_EQ((FirmwareFlashProgress{FirmwareFlashStage::writing, {}, 5, 0}.fraction()), 0.0);
    EXPECT_EQ((FirmwareFlashProgress{FirmwareFlashStage::writing, {}, 150, 100}.fraction()), 1.0);
    EXPECT_EQ((FirmwareFlashProgress{FirmwareFlashStage::writing, {}, 25, 100}.fraction()), 0.25);
    EXPECT_LT(int(FirmwareFlashStage::preparing), int(FirmwareFlashStage::failed));
}

// A library table that lists scripted ports.
std::shared_ptr<SerialPortApi> listingApi(int *listCalls, std::atomic_bool *release)
{
    auto api = std::make_shared<SerialPortApi>();
    api->listPorts = [listCalls, release](QStringList &names) {
        ++*listCalls;
        while (release && !release->load())
            QThread::msleep(1);
        names << QStringLiteral("/dev/ttyUSB0") << QStringLiteral("/dev/ttyGone") << QStringLiteral("/dev/ttyACM0");
        return 0;
    };
    api->getPortByName = [](const QByteArray &name, SerialPortHandle *port) {
        if (name == "/dev/ttyGone")
            return -2;
        *port = new QByteArray(name);
        return 0;
    };
    api->freePort = [](SerialPortHandle port) { delete static_cast<QByteArray *>(port); };
    auto usbOnly = [](std::optional<QString> value) {
        return [value](SerialPortHandle port) {
            return *static_cast<QByteArray *>(port) == "/dev/ttyUSB0" ? value : std::nullopt;
        };
    };
    api->portDescription = [](SerialPortHandle) { return std::optional<QString>(QStringLiteral("USB serial")); };
    api->usbManufacturer = usbOnly(QStringLiteral("Espressif"));
    api->usbProduct = usbOnly(QStringLiteral("ESP32-S3"));
    api->usbSerial = usbOnly(QStringLiteral("A1"));
    api->usbVidPid = [](SerialPortHandle port, int *vid, int *pid) {
        if (*static_cast<QByteArray *>(port) != "/dev/ttyUSB0")
            return -4;
        *vid = 0x303a;
        *pid = 0x1001;
        return 0;
    };
    return api;
}

TEST(SerialPortListing, KeepsOrderDetailsAndNamesOfUnreadablePorts)
{
    int calls = 0;
    LibSerialDeviceService service(listingApi(&calls, nullptr));
    auto listed = runValueTask(service.listPorts());
    ASSERT_TRUE(listed.value);
    const QList<SerialPortInfo> expected = {
        {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("USB serial"), QStringLiteral("Espressif"),
         QStringLiteral("ESP32-S3"), QStringLiteral("A1"), 0x303a, 0x1001},
        {QStringLiteral("/dev/ttyGone")},
        {QStringLiteral("/dev/ttyACM0"), QStringLiteral("USB serial")},
    };
    EXPECT_EQ(*listed.value, expected);
}

TEST(SerialPortListing, ConcurrentCallersShareOneEnumerationAndFailureGivesEmpty)
{
    int calls = 0;
    std::atomic_bool release{false};
    auto api = listingApi(&calls, &release);
    LibSerialDeviceService service(api);
    QList<SerialPortInfo> first, second;
    auto collect = [](LibSerialDeviceService &s, QList<SerialPortInfo> &out) -> QCoro::Task<> {
        auto listing = s.listPorts();
        out = co_await listing;
    };
    auto a = startTask(collect(service, first));
    auto b = startTask(collect(service, second));
    release = true;
    ASSERT_TRUE(spinUntil([&] { return a->finished && b->finished; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(first.size(), 3);
    EXPECT_EQ(first, second);

    // The next call starts a new enumeration; a failing one lists nothing.
    api->listPorts = [&calls](QStringList &) {
        ++calls;
        errno = EIO;
        return -2;
    };
    auto failed = runValueTask(service.listPorts());
    EXPECT_EQ(calls, 2);
    ASSERT_TRUE(failed.value);
    EXPECT_TRUE(failed.value->isEmpty());
}

TEST(WriteSerialFully, WritesInPiecesAndReportsShortOrImpossibleCounts)
{
    FakeSerialDeviceService service;
    auto opened = runValueTask(service.open(SerialConnectionOptions{QStringLiteral("/dev/ttyUSB0")}));
    ASSERT_TRUE(opened.value);
    auto connection = service.lastConnection();
    connection->setWriteChunkLimit(3);
    EXPECT_FALSE(runTask(writeSerialFully(*connection, "abcdefgh", QStringLiteral("同步"))).failed);
    QByteArray written;
    int writes = 0;
    for (const FakeSerialEvent &event : service.events())
        if (event.kind == FakeSerialEvent::Kind::write) {
            written += event.bytes;
            ++writes;
        }
    EXPECT_EQ(written, "abcdefgh");
    EXPECT_EQ(writes, 3);
    EXPECT_FALSE(runTask(writeSerialFully(*connection, QByteArray(), QStringLiteral("同步"))).failed);

    // A connection whose driver answers with counts it cannot have written.
    struct Lying : SerialConnection {
        int answer;
        SerialInputStream stream;
        explicit Lying(int a) : answer(a) {}
        SerialInputStream *input() override { return &stream; }
        QCoro::Task<int> write(QByteArray) override { co_return answer; }
        QCoro::Task<> close() override { co_return; }
    };
    Lying none(0);
    EXPECT_EQ(runTask(writeSerialFully(none, "abc", QStringLiteral("写入镜像"))).message,
              QStringLiteral("写入镜像：串口未写入任何数据。"));
    Lying tooMany(4);
    EXPECT_EQ(runTask(writeSerialFully(tooMany, "abc", QStringLiteral("写入镜像"))).message,
              QStringLiteral("写入镜像：串口返回了无效的写入长度。"));
}

} // namespace
