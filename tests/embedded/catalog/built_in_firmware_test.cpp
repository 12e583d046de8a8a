// The firmware the built-in catalog ships: built from firmware/ by the build (or taken
// from Debian's MicroPython package), found under the catalog's keys, and doing what
// its catalog entry says when run on a simulated chip.
#include "embedded/catalog/embedded_catalog.h"
#include "embedded/flash/embedded_chip_family.h"
#include "embedded/flash/intel_hex.h"

#include "fixtures/avr_simavr/simavr_arduino.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

// Reads a compiled-in resource as a whole. A key that cannot be opened and a resource without
// content both come back as an empty array, so callers test for emptiness instead of handling an
// error.
QByteArray resource(const QString &key)
{
    QFile file(QStringLiteral(":/OrvexDeck/") + key);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

EmbeddedCatalogPtr builtInCatalog() { return EmbeddedCatalog::parse(resource(QStringLiteral("assets/embedded/catalog.json"))); }

// simavr reads HEX images from files: the shipped resource, written out as it is.
QString writtenOut(const QTemporaryDir &dir, const QString &key)
{
    // The last part of the key becomes the file name: "assets/embedded/firmwares/avr/blink.hex" is
    // written as "blink.hex" directly in the folder, so no subfolders have to exist.
    const QString path = dir.filePath(key.section(QLatin1Char('/'), -1));
    QFile file(path);
    // The test for <= 0 catches a failed write (-1) as well as an empty or missing resource (0
    // bytes written).
    if (!file.open(QIODevice::WriteOnly) || file.write(resource(key)) <= 0)
        ADD_FAILURE() << "cannot write " << path.toStdString();
    // The QFile goes out of scope here, which flushes and closes it, so the image is complete on
    // disk before the caller hands the path to the board.
    return path;
}

// Builds a board from the Optiboot bootloader plus the given sketch and starts it. A failed start
// is recorded with ADD_FAILURE because gtest's fatal assertions need a void function; the board is
// returned all the same.
std::shared_ptr<SimavrArduino> unoRunning(const QString &sketchHex)
{
    SimavrArduino::Settings settings;
    settings.bootloaderHex = QString::fromLatin1(OPTIBOOT_ATMEGA328_HEX);
    settings.applicationHex = sketchHex;
    auto board = std::make_shared<SimavrArduino>(settings);
    QString error;
    if (!board->start(&error))
        ADD_FAILURE() << error.toStdString();
    // Powered up afresh, the bootloader starts the sketch at once.
    board->powerCycle();
    return board;
}

// The board runs in real time; a generous bound only keeps a broken image from hanging.
template <typename Condition>
bool waitFor(Condition condition, std::chrono::seconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the deadline, so a condition that already holds returns at
    // once and a change during the last sleep still counts.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace

TEST(BuiltInFirmware, CatalogOffersOnlyTheBuiltImagesAndNoneForEspOrK210)
{
    const EmbeddedCatalogPtr catalog = builtInCatalog();
    // A set, because several products may offer the same image. The comparison at the end then
    // reports an image that was added as well as one that went missing.
    QSet<QString> shipped;
    for (const EmbeddedProductPtr &product : catalog->allProducts()) {
        for (const EmbeddedFlashTargetPtr &target : product->targets) {
            SCOPED_TRACE(product->id.toStdString());
            const EmbeddedChipFamily family = *target->chipFamily();
            if (family == EmbeddedChipFamily::k210 || embeddedChipFamilyId(family).startsWith(QStringLiteral("esp")))
                EXPECT_TRUE(target->firmwares.isEmpty()) << "no firmware of ours runs on this chip";
            for (const EmbeddedFirmwarePtr &firmware : target->firmwares) {
                for (const EmbeddedFirmwareSegment &segment : firmware->segments) {
                    EXPECT_FALSE(resource(segment.path).isEmpty()) << segment.path.toStdString();
                    shipped.insert(segment.path);
                }
            }
        }
    }
    EXPECT_EQ(shipped, (QSet<QString>{QStringLiteral("assets/embedded/firmwares/avr/blink.hex"),
                                      QStringLiteral("assets/embedded/firmwares/avr/serial_hello.hex"),
                                      QStringLiteral("assets/embedded/firmwares/stm32/blink.bin"),
                                      QStringLiteral("assets/embedded/firmwares/microbit/micropython.hex")}));
}

TEST(BuiltInFirmware, AvrBlinkTogglesTheLedPinInSimavr)
{
    QTemporaryDir dir;
    const QString hex = writtenOut(dir, QStringLiteral("assets/embedded/firmwares/avr/blink.hex"));
    const QList<IntelHexRegion> regions = decodeIntelHex(resource(QStringLiteral("assets/embedded/firmwares/avr/blink.hex")));
    ASSERT_FALSE(regions.isEmpty());
    EXPECT_EQ(regions.first().start, 0) << "a sketch starts at the reset vector";

    auto board = unoRunning(hex);
    // Four changes are two full on-off cycles, so a pin that is set up once and then stays put
    // does not pass.
    EXPECT_TRUE(waitFor([&] { return board->ledChanges() >= 4; })) << board->ledChanges();
}

TEST(BuiltInFirmware, AvrSerialHelloGreetsAt9600Baud)
{
    QTemporaryDir dir;
    auto board = unoRunning(writtenOut(dir, QStringLiteral("assets/embedded/firmwares/avr/serial_hello.hex")));
    std::mutex mutex;
    QByteArray received;
    board->setOutput([&](const QByteArray &bytes) {
        // The output callback appends while the test thread polls, so both take the mutex. The
        // condition below holds it just for the count and not through waitFor's sleep, which
        // leaves the callback free to add bytes.
        std::lock_guard lock(mutex);
        received += bytes;
    });
    const QByteArray greeting("Hello from OrvexDeck!\r\n");
    EXPECT_TRUE(waitFor([&] {
        std::lock_guard lock(mutex);
        return received.count(greeting) >= 2;
    })) << received.toStdString();
    // Two percent of 9600 is 192, so a rate from 9408 to 9792 passes.
    EXPECT_NEAR(board->chipBaudRate(), 9600, 9600 * 0.02);
    // The callback refers to received and mutex, which are declared after board and therefore
    // destroyed before it. Detaching it here keeps late output from reaching dead locals.
    board->setOutput(nullptr);
}

TEST(BuiltInFirmware, Stm32BlinkHasAVectorTableForTheF103)
{
    const QByteArray image = resource(QStringLiteral("assets/embedded/firmwares/stm32/blink.bin"));
    ASSERT_GE(image.size(), 8);
    EXPECT_LE(image.size(), 64 * 1024) << "fits the STM32F103C8's flash";
    // Reads the image as 32-bit little-endian words: word(0) is the initial stack pointer and
    // word(1), at byte 4, the reset handler.
    const auto word = [&](int index) { return qFromLittleEndian<quint32>(image.constData() + 4 * index); };
    constexpr quint32 kFlash = 0x08000000, kRam = 0x20000000, kRamSize = 20 * 1024;
    EXPECT_GT(word(0), kRam);
    // The stack grows downwards, so the pointer may equal the end of the RAM, 0x20000000 + 20480 =
    // 0x20005000, but not its start.
    EXPECT_LE(word(0), kRam + kRamSize) << "initial stack pointer inside the RAM";
    EXPECT_EQ(word(0) % 8, 0u);
    // Reset and the fault handlers: Thumb addresses inside the image.
    for (int index = 1; index <= 6; ++index) {
        SCOPED_TRACE(index);
        const quint32 handler = word(index);
        EXPECT_EQ(handler & 1u, 1u);
        // Bit 0 only marks Thumb code and is masked off to get the address. The first seven words
        // take 28 bytes, so a handler can begin at 0x0800001C at the earliest.
        EXPECT_GE(handler & ~1u, kFlash + 7 * 4);
        EXPECT_LT(handler & ~1u, kFlash + quint32(image.size()));
    }
}

TEST(BuiltInFirmware, MicrobitImageIsDebiansMicroPython)
{
    const QByteArray shipped = resource(QStringLiteral("assets/embedded/firmwares/microbit/micropython.hex"));
    QFile debian(QStringLiteral("/usr/share/firmware-microbit-micropython/firmware.hex"));
    // The package's file has to be installed on the machine that runs the test; without it there
    // is nothing to compare with and the test stops here.
    ASSERT_TRUE(debian.open(QIODevice::ReadOnly));
    EXPECT_EQ(shipped, debian.readAll());
    const QList<IntelHexRegion> regions = decodeIntelHex(shipped);
    ASSERT_FALSE(regions.isEmpty());
    EXPECT_EQ(regions.first().start, 0);
}
