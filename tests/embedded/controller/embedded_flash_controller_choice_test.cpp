/*
 * Checks how the flash controller picks and changes its target, firmware, chip, baud rate and
 * step, without running a flash. The tests build a controller over stub services through
 * controllerFor, drive it with its public calls and read the getters back. The changed signal
 * feeds a counter in the fixture, so a test can tell a real change from a call that had no effect.
 * Targets are addressed by their index in testProduct(), so reordering that shared product breaks
 * these tests.
 */
#include "embedded/controller/embedded_flash_controller.h"

#include "embedded/controller/embedded_flash_controller_test_support.h"

#include <gtest/gtest.h>

namespace {

class FlashControllerChoice : public ::testing::Test {
protected:
    // Takes the product by value and moves it into the controller; a test that needs the targets
    // later keeps its own pointer to the same product.
    std::unique_ptr<EmbeddedFlashController> controllerFor(EmbeddedProductPtr product)
    {
        auto controller = std::make_unique<EmbeddedFlashController>(
            std::make_shared<NullCatalogSource>(), std::make_shared<FakeSerialDeviceService>(),
            std::make_shared<NoEngines>(), std::move(product));
        // Connected after construction, so the counter starts with the first change a test causes.
        // The lambda uses the fixture, which outlives the controller because each test holds that
        // as a local.
        QObject::connect(controller.get(), &EmbeddedFlashController::changed, [this] { ++notifications; });
        return controller;
    }
    int notifications = 0;
};

} // namespace

TEST_F(FlashControllerChoice, StartsOnTheFirstFlashableTargetAndItsFirstFirmware)
{
    const EmbeddedProductPtr product = testProduct();
    auto controller = controllerFor(product);
    // "unknown" (chip rp2040) and "empty" (no firmware) come first and are skipped.
    ASSERT_EQ(controller->selectedTarget(), product->targets[2]);
    EXPECT_EQ(controller->selectedFirmware(), product->targets[2]->firmwares[0])
        << "catalog order, although the second firmware has a lower display order";
    EXPECT_EQ(controller->localChip(), EmbeddedChipFamily::esp32s3);
    EXPECT_EQ(controller->step(), EmbeddedFlashStep::connect);
    EXPECT_FALSE(controller->canAdvance()) << "no port yet";
}

TEST_F(FlashControllerChoice, ProductWithoutFlashableTargetNeedsALocalFile)
{
    // The target does have a firmware; its chip rp2040 alone rules it out, so nothing is selected.
    auto controller = controllerFor(productFrom(R"({"id": "p", "title": "P", "targets": [
        {"id": "t", "title": "T", "chip": "rp2040", "firmwares": [{"id": "f", "name": "F", "segments": [{"offset": 0, "path": "a.bin"}]}]}]})"));
    EXPECT_EQ(controller->selectedTarget(), nullptr);
    EXPECT_EQ(controller->selectedFirmware(), nullptr);
    // With no target to take a chip from, the local chip falls back to esp32.
    EXPECT_EQ(controller->localChip(), EmbeddedChipFamily::esp32);
    // A port is needed first, because nextStep does not leave the connect step without one.
    controller->selectPort(port("/dev/ttyUSB0"));
    controller->nextStep();
    ASSERT_EQ(controller->step(), EmbeddedFlashStep::firmware);
    EXPECT_FALSE(controller->canAdvance());
    // Only the path matters here. The file is read when a run starts, so it need not exist.
    controller->useLocalFirmware(QStringLiteral("/tmp/app.bin"));
    EXPECT_TRUE(controller->canAdvance());
    controller->nextStep();
    EXPECT_EQ(controller->step(), EmbeddedFlashStep::flash);
    // Flash is the last step, so there is nothing to advance to.
    EXPECT_FALSE(controller->canAdvance());
}

TEST_F(FlashControllerChoice, BoardWhoseFirmwareNoCatalogListsStartsOnItsChipForALocalFile)
{
    // The k210 target is chosen although it has no firmware, because no target here offers a
    // flashable one. Where one does, as in testProduct(), a target without firmware is passed
    // over.
    auto controller = controllerFor(productFrom(R"({"id": "p", "title": "P", "targets": [
        {"id": "x", "title": "X", "chip": "rp2040", "firmwares": []},
        {"id": "k", "title": "K", "chip": "k210", "firmwares": []}]})"));
    ASSERT_NE(controller->selectedTarget(), nullptr);
    EXPECT_EQ(controller->selectedTarget()->id, QStringLiteral("k"));
    EXPECT_EQ(controller->selectedFirmware(), nullptr);
    EXPECT_EQ(controller->localChip(), EmbeddedChipFamily::k210);
    controller->selectPort(port("/dev/ttyUSB0"));
    controller->nextStep();
    // A selected target is not enough on the firmware step; a firmware or a local file is needed
    // too.
    EXPECT_FALSE(controller->canAdvance());
    controller->useLocalFirmware(QStringLiteral("/tmp/kmodel.bin"));
    EXPECT_TRUE(controller->canAdvance());
    EXPECT_EQ(controller->effectiveChip(), EmbeddedChipFamily::k210);
}

TEST_F(FlashControllerChoice, ChoiceOperationsFollowTheirRules)
{
    const EmbeddedProductPtr product = testProduct();
    auto controller = controllerFor(product);
    const EmbeddedFlashTargetPtr esp = product->targets[2];
    const EmbeddedFlashTargetPtr stm = product->targets[3];

    // The ESP target accepts 921600. Selecting the STM32 target then resets the rate to 115200 and
    // moves the local chip along.
    controller->setTransferBaudRate(921600);
    EXPECT_EQ(controller->transferBaudRate(), 921600);
    controller->selectTarget(stm);
    EXPECT_EQ(controller->selectedFirmware(), stm->firmwares[0]);
    EXPECT_EQ(controller->localChip(), EmbeddedChipFamily::stm32);
    EXPECT_EQ(controller->transferBaudRate(), 115200);

    // Read after the earlier changes, so only the repeated selectTarget is measured.
    int before = notifications;
    controller->selectTarget(stm);
    EXPECT_EQ(notifications, before) << "the same target changes nothing";

    controller->useLocalFirmware(QStringLiteral("/tmp/x.hex"));
    EXPECT_EQ(controller->localFirmwarePath(), QStringLiteral("/tmp/x.hex"));
    controller->selectFirmware(stm->firmwares[0]);
    EXPECT_FALSE(controller->localFirmwarePath().has_value()) << "re-selecting the firmware drops the local file";

    controller->setLocalOffset(0x1000);
    EXPECT_EQ(controller->localOffset(), 0x1000);
    // A negative offset is ignored and the last valid one, 0x1000, stays.
    controller->setLocalOffset(-1);
    EXPECT_EQ(controller->localOffset(), 0x1000);

    controller->selectTarget(esp);
    controller->useLocalFirmware(QStringLiteral("/tmp/y.bin"));
    // The local chip counts only while a local file is in use: k210 applies here, and clearing the
    // file brings back the target's esp32s3.
    controller->setLocalChip(EmbeddedChipFamily::k210);
    EXPECT_EQ(controller->effectiveChip(), EmbeddedChipFamily::k210);
    before = notifications;
    controller->setLocalChip(EmbeddedChipFamily::k210);
    EXPECT_EQ(notifications, before);
    controller->clearLocalFirmware();
    EXPECT_EQ(controller->effectiveChip(), EmbeddedChipFamily::esp32s3);
}

TEST_F(FlashControllerChoice, BaudRateRules)
{
    const EmbeddedProductPtr product = testProduct();
    auto controller = controllerFor(product);
    const EmbeddedFlashTargetPtr esp115 = product->targets[4];
    const EmbeddedFlashTargetPtr stm = product->targets[3];

    EXPECT_EQ(controller->defaultTransferBaudRate(), 460800) << "esp32s3 target without a baud";

    controller->selectTarget(esp115);
    EXPECT_EQ(controller->defaultTransferBaudRate(), 115200) << "the catalog's baud for an ESP target";
    // The catalog's 115200 belongs to the catalog firmware, so it stops applying once a local file
    // replaces that firmware.
    controller->useLocalFirmware(QStringLiteral("/tmp/app.bin"));
    EXPECT_EQ(controller->defaultTransferBaudRate(), 460800) << "a local file takes the usual default";
    controller->setTransferBaudRate(921600);
    EXPECT_EQ(controller->transferBaudRate(), 921600);
    controller->selectTarget(product->targets[2]);
    EXPECT_EQ(controller->transferBaudRate(), 460800) << "another target drops the user's choice";

    controller->selectTarget(stm);
    const int before = notifications;
    // STM32 keeps its 115200: the setter changes nothing and sends no notification.
    controller->setTransferBaudRate(921600);
    EXPECT_EQ(controller->transferBaudRate(), 115200);
    EXPECT_EQ(notifications, before);

    // single() wraps the bytes in one segment, so the one-character "x" totals 1.
    EmbeddedProvidedFirmware provided = EmbeddedProvidedFirmware::single("x", EmbeddedChipFamily::esp32c3, false,
                                                                         QStringLiteral("P"), QStringLiteral("S"));
    EXPECT_EQ(provided.totalBytes(), 1);
}

TEST_F(FlashControllerChoice, StepsMoveOnlyWhenAllowed)
{
    auto controller = controllerFor(testProduct());
    EXPECT_EQ(embeddedFlashStepText(EmbeddedFlashStep::firmware), QStringLiteral("EmbeddedFlashStep.firmware"));
    controller->nextStep();
    EXPECT_EQ(controller->step(), EmbeddedFlashStep::connect);
    controller->selectPort(port("/dev/ttyACM0"));
    EXPECT_TRUE(controller->canAdvance());
    // Two calls go from connect through firmware to flash; the firmware step lets them pass
    // because a catalog firmware is already selected.
    controller->nextStep();
    controller->nextStep();
    EXPECT_EQ(controller->step(), EmbeddedFlashStep::flash);
    controller->previousStep();
    EXPECT_EQ(controller->step(), EmbeddedFlashStep::firmware);
    controller->previousStep();
    // Already on the first step, so this call has no effect.
    controller->previousStep();
    EXPECT_EQ(controller->step(), EmbeddedFlashStep::connect);
    // The destructor follows at once, so destroying an already disposed controller must work.
    controller->dispose();
}
