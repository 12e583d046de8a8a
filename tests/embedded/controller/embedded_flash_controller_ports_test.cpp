/*
 * Checks how the controller lists serial ports, chooses one, reports errors and runs its port
 * monitor. A scripted service stands in for the real one: a test sets its ports, failure or gate,
 * calls refreshPorts or starts the monitor, and reads the controller's state. The fixture shares
 * that service with the controller, so the script can change between listings. Two counters, one
 * for listings started and one for changed signals, show when calls are joined and when a listing
 * brings nothing new.
 */
#include "embedded/controller/embedded_flash_controller.h"

#include "embedded/controller/embedded_flash_controller_test_support.h"
#include "support/await_task.h"
#include "support/coro_test_support.h"
#include "support/task_outcome.h"

#include <gtest/gtest.h>

namespace {

// A serial-port service whose listing the test scripts: the ports, a failure, or a
// gate that holds the listing until the test opens it.
class ScriptedPortService : public SerialDeviceService {
public:
    QCoro::Task<QList<SerialPortInfo>> listPorts() override
    {
        // Counted before the gate, so a test can see how many listings have started while they are
        // still held.
        ++calls;
        if (gate) {
            // The local copy keeps the gate alive while this coroutine is suspended, even if the
            // test replaces the member.
            std::shared_ptr<TestGate> held = gate;
            co_await held->wait();
        }
        if (failure)
            std::rethrow_exception(failure);
        // Returns a copy, so the scripted list is still there for the next listing.
        co_return QList<SerialPortInfo>(ports);
    }
    // Has no co_ keyword and so is not a coroutine: the exception reaches the caller directly, not
    // through the task.
    QCoro::Task<std::shared_ptr<SerialConnection>> open(SerialConnectionOptions) override
    {
        throw SerialConnectionException(QStringLiteral("no device"));
    }

    QList<SerialPortInfo> ports;
    std::exception_ptr failure;
    std::shared_ptr<TestGate> gate;
    int calls = 0;
};

SerialPortInfo bluetooth() { return port("/dev/cu.Bluetooth-Incoming-Port"); }
// The second argument is the USB vendor id; the Bluetooth port has none.
SerialPortInfo ch340() { return port("/dev/cu.wchusbserial1410", 0x1A86); }

class FlashControllerPorts : public ::testing::Test {
protected:
    void SetUp() override
    {
        service = std::make_shared<ScriptedPortService>();
        controller = std::make_unique<EmbeddedFlashController>(std::make_shared<NullCatalogSource>(), service,
                                                               std::make_shared<NoEngines>(), testProduct());
        QObject::connect(controller.get(), &EmbeddedFlashController::changed, [this] { ++notifications; });
    }
    QStringList portNames() const
    {
        QStringList names;
        for (const SerialPortInfo &p : controller->ports())
            names << p.name;
        return names;
    }

    // Declared before the controller, so the controller is destroyed first.
    std::shared_ptr<ScriptedPortService> service;
    std::unique_ptr<EmbeddedFlashController> controller;
    int notifications = 0;
};

} // namespace

TEST_F(FlashControllerPorts, LikelyBoardsSortFirstAndAreSelected)
{
    // Given out of order on purpose. The two likely boards come first, then the rest, and within
    // both groups the names ascend: "/dev/cu…" before "/dev/tty…", ttyS0 before ttyS1.
    service->ports = {port("/dev/ttyS1"), bluetooth(), ch340(), port("/dev/ttyUSB9"), port("/dev/ttyS0")};
    awaitTask(controller->refreshPorts());
    EXPECT_EQ(portNames(), (QStringList{"/dev/cu.wchusbserial1410", "/dev/ttyUSB9", "/dev/cu.Bluetooth-Incoming-Port",
                                        "/dev/ttyS0", "/dev/ttyS1"}));
    ASSERT_TRUE(controller->selectedPort().has_value());
    EXPECT_EQ(controller->selectedPort()->name, "/dev/cu.wchusbserial1410");

    // A choice that is not a likely board is replaced at the next listing.
    controller->selectPort(bluetooth());
    EXPECT_EQ(controller->selectedPort()->name, bluetooth().name);
    awaitTask(controller->refreshPorts());
    EXPECT_EQ(controller->selectedPort()->name, "/dev/cu.wchusbserial1410");

    // A likely board the user chose stays.
    controller->selectPort(port("/dev/ttyUSB9"));
    awaitTask(controller->refreshPorts());
    EXPECT_EQ(controller->selectedPort()->name, "/dev/ttyUSB9");

    // A selected port that disappears is dropped.
    service->ports = {bluetooth()};
    awaitTask(controller->refreshPorts());
    EXPECT_FALSE(controller->selectedPort().has_value());
}

TEST_F(FlashControllerPorts, UnchangedListingsNotifyNobody)
{
    service->ports = {bluetooth(), ch340()};
    awaitTask(controller->refreshPorts());
    const int afterFirst = notifications;
    EXPECT_GT(afterFirst, 0);
    // One listing above and 100 here give the 101 calls, yet the notification count stays where
    // the first listing left it.
    for (int tick = 0; tick < 100; ++tick)
        awaitTask(controller->refreshPorts());
    EXPECT_EQ(notifications, afterFirst);
    EXPECT_EQ(service->calls, 101);

    // Manufacturer and serial number are not compared; the description is.
    service->ports[1].manufacturer = QStringLiteral("QinHeng");
    awaitTask(controller->refreshPorts());
    EXPECT_EQ(notifications, afterFirst);
    service->ports[1].description = QStringLiteral("USB Serial");
    awaitTask(controller->refreshPorts());
    EXPECT_EQ(notifications, afterFirst + 1);
}

TEST_F(FlashControllerPorts, ListingsInFlightAreSharedAndStopDiscardsThem)
{
    service->ports = {ch340()};
    // Set before the calls, so the listing is held and the second refreshPorts finds it still in
    // flight.
    service->gate = std::make_shared<TestGate>();
    auto first = startTask(controller->refreshPorts());
    auto second = startTask(controller->refreshPorts());
    EXPECT_TRUE(controller->isLoadingPorts());
    EXPECT_EQ(service->calls, 1) << "the second call joins the first listing";

    controller->stopPortMonitor();
    EXPECT_FALSE(controller->isLoadingPorts());
    // Opened only after the stop, so the listing does deliver its ports, but late. Both callers
    // must still finish.
    service->gate->open();
    ASSERT_TRUE(spinUntil([&] { return first->finished && second->finished; }));
    EXPECT_TRUE(controller->ports().isEmpty()) << "the stopped listing's result is discarded";
    EXPECT_FALSE(controller->selectedPort().has_value());
}

TEST_F(FlashControllerPorts, ListingFailuresKeepThePreviousPorts)
{
    service->ports = {ch340()};
    awaitTask(controller->refreshPorts());
    // The message of a SerialConnectionException is shown as it stands. Any other exception, such
    // as the OrvexException below, gets a prefix and its text form with the type name.
    service->failure = std::make_exception_ptr(SerialConnectionException(QStringLiteral("串口枚举失败：权限不足。")));
    awaitTask(controller->refreshPorts());
    EXPECT_EQ(controller->portError(), QStringLiteral("串口枚举失败：权限不足。"));
    EXPECT_EQ(controller->ports().size(), 1);
    EXPECT_TRUE(controller->selectedPort().has_value());

    const int before = notifications;
    awaitTask(controller->refreshPorts());
    EXPECT_EQ(notifications, before) << "the same failure again changes nothing";

    service->failure = std::make_exception_ptr(OrvexException(QStringLiteral("boom")));
    awaitTask(controller->refreshPorts());
    EXPECT_EQ(controller->portError(), QStringLiteral("扫描串口失败：OrvexException(boom)"));

    // The next successful listing clears the error.
    service->failure = nullptr;
    awaitTask(controller->refreshPorts());
    EXPECT_FALSE(controller->portError().has_value());
}

TEST_F(FlashControllerPorts, ListingThatHangsTimesOut)
{
    service->gate = std::make_shared<TestGate>(); // never opened
    // The gate stays closed during this wait, so only a timeout inside the controller can end it
    // with the error text below.
    awaitTask(controller->refreshPorts(), 30000);
    EXPECT_EQ(controller->portError(), QStringLiteral("扫描串口超时。"));
    EXPECT_FALSE(controller->isLoadingPorts());
    // Lets the suspended listing run to its end before the fixture goes away.
    service->gate->open();
}

TEST_F(FlashControllerPorts, MonitorRunsOnlyOnTheConnectStep)
{
    service->ports = {ch340()};
    controller->startPortMonitor();
    EXPECT_TRUE(controller->isPortMonitorRunning());
    // No refreshPorts call is made here; the monitor does the listing, which also selects the
    // port.
    ASSERT_TRUE(spinUntil([&] { return controller->selectedPort().has_value(); }));
    // Leaving the connect step stops the monitor, and previousStep below starts it again without a
    // startPortMonitor call.
    controller->nextStep();
    EXPECT_EQ(controller->step(), EmbeddedFlashStep::firmware);
    EXPECT_FALSE(controller->isPortMonitorRunning());
    controller->startPortMonitor();
    EXPECT_FALSE(controller->isPortMonitorRunning()) << "not on the firmware step";
    controller->previousStep();
    EXPECT_EQ(controller->step(), EmbeddedFlashStep::connect);
    EXPECT_TRUE(controller->isPortMonitorRunning());
    controller->dispose();
    EXPECT_FALSE(controller->isPortMonitorRunning());
}
