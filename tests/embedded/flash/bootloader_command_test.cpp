/*
 * Checks the byte frames built for the STM32 and AVR bootloaders by comparing them with literal
 * bytes. The STM32 cases cover complements, XOR checksums, block length limits and padding; the
 * AVR cases cover word addresses, page headers and the closing 0x20. The builders run on plain
 * values with no port or device, and an out-of-range length must surface as an
 * EmbeddedFlashException with its exact message.
 */
#include "embedded/flash/avr_command.h"
#include "embedded/flash/flash_failure.h"
#include "embedded/flash/stm32_command.h"

#include <gtest/gtest.h>

namespace {

// Taking int lets a test write 0xFF in braces without a narrowing error; the cast to char then
// keeps the low eight bits.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int value : values)
        result.append(char(value));
    return result;
}

TEST(Stm32CommandFrames, CommandsAddressesAndEraseFrames)
{
    EXPECT_EQ(buildStm32Command(0x00), bytes({0x00, 0xFF}));
    EXPECT_EQ(buildStm32Command(0x31), bytes({0x31, 0xCE}));
    EXPECT_EQ(buildStm32Address(0x08000000), bytes({0x08, 0x00, 0x00, 0x00, 0x08}));
    EXPECT_EQ(buildStm32Address(0x08012345), bytes({0x08, 0x01, 0x23, 0x45, 0x08 ^ 0x01 ^ 0x23 ^ 0x45}));
    EXPECT_EQ(buildStm32MassErase(), bytes({0xFF, 0xFF, 0x00}));
    EXPECT_EQ(buildStm32StandardMassErase(), bytes({0xFF, 0x00}));
}

TEST(Stm32CommandFrames, ChecksumOfOneByteIsItsComplement)
{
    EXPECT_EQ(stm32Checksum(bytes({0x44})), 0xBB);
    // Two bytes are XORed with each other, 0x12 ^ 0x34 = 0x26, while a single byte is XORed with
    // 0xFF.
    EXPECT_EQ(stm32Checksum(bytes({0x12, 0x34})), 0x26);
    EXPECT_EQ(stm32Checksum(QByteArray()), 0x00);
}

TEST(Stm32CommandFrames, WriteBlockCarriesLengthDataAndChecksum)
{
    EXPECT_EQ(buildStm32WriteBlock(bytes({0xAA})), bytes({0x00, 0xAA, 0xAA}));
    // The first byte is the length minus one, so 256 still fits as 0xFF. The checksum covers it
    // too: 0x03 ^ 0x01 ^ 0x02 ^ 0x03 ^ 0x04 = 0x07.
    EXPECT_EQ(buildStm32WriteBlock(bytes({0x01, 0x02, 0x03, 0x04})), bytes({0x03, 0x01, 0x02, 0x03, 0x04, 0x07}));
    const QByteArray full(256, char(0x5A));
    const QByteArray frame = buildStm32WriteBlock(full);
    EXPECT_EQ(frame.size(), 258);
    EXPECT_EQ(quint8(frame[0]), 0xFF);
    EXPECT_EQ(quint8(frame[257]), 0xFF); // 0xFF xor 256 × 0x5A
    for (const QByteArray &bad : {QByteArray(), QByteArray(257, 'x')}) {
        try {
            buildStm32WriteBlock(bad);
            ADD_FAILURE() << "no failure for " << bad.size() << " bytes";
        } catch (const EmbeddedFlashException &error) {
            EXPECT_EQ(error.message(), QStringLiteral("STM32 写入块的长度必须在 1 到 256 字节之间。"));
        }
    }
}

TEST(Stm32CommandFrames, PaddingToWholeWords)
{
    EXPECT_EQ(padStm32Block(bytes({1, 2, 3, 4})), bytes({1, 2, 3, 4}));
    EXPECT_EQ(padStm32Block(bytes({1})), bytes({1, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(padStm32Block(QByteArray(1001, 'x')).size(), 1004);
    EXPECT_TRUE(padStm32Block(QByteArray()).isEmpty());
}

TEST(AvrCommandFrames, FramesEndWithCrcEop)
{
    EXPECT_EQ(buildAvrCommand(bytes({0x30})), bytes({0x30, 0x20}));
    // byte address 0x3F80 is word 0x1FC0, low byte first
    EXPECT_EQ(buildAvrLoadAddress(0x3F80), bytes({0x55, 0xC0, 0x1F, 0x20}));
    EXPECT_EQ(buildAvrLoadAddress(0x7D80), bytes({0x55, 0xC0, 0x3E, 0x20}));
    EXPECT_EQ(buildAvrReadPage(128), bytes({0x74, 0x00, 0x80, 0x46, 0x20}));
    const QByteArray page = buildAvrProgramPage(QByteArray(128, char(0xAB)));
    // Four header bytes, 128 data bytes and the closing 0x20 make 133.
    EXPECT_EQ(page.size(), 133);
    EXPECT_EQ(page.left(4), bytes({0x64, 0x00, 0x80, 0x46}));
    EXPECT_EQ(quint8(page[132]), 0x20);
    EXPECT_EQ(buildAvrProgramPage(QByteArray(256, 'x')).mid(1, 2), bytes({0x01, 0x00}));
    for (const QByteArray &bad : {QByteArray(), QByteArray(257, 'x')}) {
        try {
            buildAvrProgramPage(bad);
            ADD_FAILURE() << "no failure for " << bad.size() << " bytes";
        } catch (const EmbeddedFlashException &error) {
            EXPECT_EQ(error.message(), QStringLiteral("AVR 页的长度必须在 1 到 256 字节之间。"));
        }
    }
}

} // namespace
