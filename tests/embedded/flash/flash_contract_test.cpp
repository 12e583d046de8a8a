/*
 * Pins the values and rules that code around the flash engines relies on: chip family names and
 * their parsing, job sizes, the guess whether a serial port belongs to a board, and the lookup of
 * an engine by chip. Most tests walk a table and add the row's name to failure messages. No port
 * is opened and no flashing is started.
 */
#include "embedded/catalog/embedded_catalog.h"
#include "embedded/flash/flash_engine.h"

#include <gtest/gtest.h>

TEST(EmbeddedChipFamily, IdsLabelsAndTextForms)
{
    struct Row {
        EmbeddedChipFamily chip;
        const char *id;
        const char *label;
        const char *text;
    };
    const Row rows[] = {
        {EmbeddedChipFamily::esp32, "esp32", "ESP32", "EmbeddedChipFamily.esp32"},
        {EmbeddedChipFamily::esp32s2, "esp32s2", "ESP32-S2", "EmbeddedChipFamily.esp32s2"},
        {EmbeddedChipFamily::esp32s3, "esp32s3", "ESP32-S3", "EmbeddedChipFamily.esp32s3"},
        {EmbeddedChipFamily::esp32c3, "esp32c3", "ESP32-C3", "EmbeddedChipFamily.esp32c3"},
        {EmbeddedChipFamily::stm32, "stm32", "STM32", "EmbeddedChipFamily.stm32"},
        {EmbeddedChipFamily::k210, "k210", "K210", "EmbeddedChipFamily.k210"},
        {EmbeddedChipFamily::avr, "avr", "AVR", "EmbeddedChipFamily.avr"},
        {EmbeddedChipFamily::microbit, "microbit", "micro:bit", "EmbeddedChipFamily.microbit"},
    };
    // Stops the test if the counts differ, since the loop uses one index for both lists. A family
    // added without a row here is caught as well.
    ASSERT_EQ(allEmbeddedChipFamilies().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row &row = rows[i];
        // The order of the list is part of the check, not just its contents.
        EXPECT_EQ(allEmbeddedChipFamilies()[qsizetype(i)], row.chip) << row.id;
        EXPECT_EQ(embeddedChipFamilyId(row.chip), QString::fromUtf8(row.id));
        EXPECT_EQ(embeddedChipFamilyLabel(row.chip), QString::fromUtf8(row.label));
        EXPECT_EQ(embeddedChipFamilyText(row.chip), QString::fromUtf8(row.text));
        EXPECT_EQ(embeddedChipFamilyBootloaderBaudRate(row.chip), 115200);
        // Closes the circle: the id of each family must parse back to that family.
        EXPECT_EQ(tryParseEmbeddedChipFamily(QString::fromUtf8(row.id)), row.chip);
    }
}

// Case and outer whitespace, tabs and newlines included, do not matter, but the rest must match an
// id exactly. The label form with a hyphen is therefore refused, and an empty string gives no
// family.
TEST(EmbeddedChipFamily, TryParseTrimsLowerCasesAndRejectsUnknownIds)
{
    EXPECT_EQ(tryParseEmbeddedChipFamily(QStringLiteral(" ESP32S3 ")), EmbeddedChipFamily::esp32s3);
    EXPECT_EQ(tryParseEmbeddedChipFamily(QStringLiteral("\tMicroBit\n")), EmbeddedChipFamily::microbit);
    EXPECT_EQ(tryParseEmbeddedChipFamily(QStringLiteral("esp32-s3")), std::nullopt);
    EXPECT_EQ(tryParseEmbeddedChipFamily(QStringLiteral("rp2040")), std::nullopt);
    EXPECT_EQ(tryParseEmbeddedChipFamily(QString()), std::nullopt);
}

// Only the lengths count: 100 + 28 + 0 gives 128 whatever the offsets and the gaps between them. A
// job without segments has 0 bytes.
TEST(EmbeddedFlashJob, TotalBytesSumsTheSegments)
{
    EmbeddedFlashJob job;
    EXPECT_EQ(job.totalBytes(), 0);
    job.segments = {{0x1000, QByteArray(100, 'a')}, {0x8000, QByteArray(28, 'b')}, {0x10000, QByteArray()}};
    EXPECT_EQ(job.totalBytes(), 128);
}

TEST(IsLikelyEmbeddedUsbPort, VendorIdsAndNamePatterns)
{
    struct Row {
        const char *name;
        std::optional<int> vendorId;
        bool likely;
    };
    // Either a known vendor ID or a matching name is enough. The ttyS4 rows pair a name of the
    // same form as the rejected ttyS0 with a vendor ID, so there the ID must decide. The Bluetooth
    // row has neither and is refused.
    const Row rows[] = {
        {"/dev/cu.USBSERIAL-1410", std::nullopt, true},
        {"/dev/cu.wchusbserial1420", std::nullopt, true},
        {"/dev/cu.SLAB_USBtoUART", std::nullopt, true},
        {"/dev/cu.usbmodem101", std::nullopt, true},
        {"/dev/ttyUSB0", std::nullopt, true},
        {"/dev/ttyACM3", std::nullopt, true},
        {"/dev/ttyS0", std::nullopt, false},
        {"/dev/cu.Bluetooth-Incoming-Port", 0x05AC, false},
        {"/dev/ttyS4", 0x303A, true},
        {"/dev/ttyS4", 0x1A86, true},
        {"/dev/ttyS4", 0x10C4, true},
        {"/dev/ttyS4", 0x0403, true},
        {"/dev/ttyS4", 0x067B, true},
        {"/dev/ttyS4", 0x2341, true},
        {"/dev/ttyS4", 0x239A, true},
        {"/dev/ttyUSB1", 0x05AC, true}, // an unknown vendor still matches by name
    };
    for (const Row &row : rows) {
        SerialPortInfo port;
        port.name = QString::fromUtf8(row.name);
        // Rows with nullopt stand for ports that report no vendor ID, which leaves the name as the
        // only clue.
        port.vendorId = row.vendorId;
        EXPECT_EQ(isLikelyEmbeddedUsbPort(port), row.likely) << row.name;
    }
}

namespace {
// Exists only to be stored and compared by pointer. Its flash returns no stream, so it cannot
// serve a test that runs a job.
class NeverEngine : public EmbeddedFlashEngine {
public:
    std::unique_ptr<FlashProgressStream> flash(EmbeddedFlashJob) override { return nullptr; }
};
} // namespace

TEST(MapEmbeddedFlashEngineRegistry, GivesTheMappedEngineOrNone)
{
    auto shared = std::make_shared<NeverEngine>();
    // One engine is registered under two chips, which shows that entries may share an instance and
    // that the lookup returns that same instance.
    MapEmbeddedFlashEngineRegistry registry({{EmbeddedChipFamily::esp32, shared},
                                             {EmbeddedChipFamily::esp32c3, shared}});
    EXPECT_EQ(registry.engineFor(EmbeddedChipFamily::esp32), shared);
    EXPECT_EQ(registry.engineFor(EmbeddedChipFamily::esp32c3), shared);
    // A chip without an entry gives a null pointer, so callers must check the result before using
    // it.
    EXPECT_EQ(registry.engineFor(EmbeddedChipFamily::k210), nullptr);
}
