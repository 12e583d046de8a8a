/*
 * Pins down the byte layouts used to talk to an ESP bootloader, from the SLIP framing up to
 * requests, responses and the chip lookup. The SLIP cases cover the encoder and the stateful
 * decoder, which may receive a frame in pieces. The command and response cases work on the packet
 * inside a frame, with SLIP already removed. Expected bytes are spelled out in hex, so a change in
 * byte order or field order shows at once.
 */
#include "embedded/flash/esp_chips.h"
#include "embedded/flash/esp_command.h"
#include "embedded/flash/slip_codec.h"

#include <gtest/gtest.h>

namespace {
QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text)); }
} // namespace

// An END byte c0 inside the data becomes db dc and an ESC byte db becomes db dd; a bare c0 stands
// on both sides, even around empty data.
TEST(Slip, EncodeEscapesEndAndEsc)
{
    EXPECT_EQ(Slip::encode(hex("c0db01")), hex("c0dbdcdbdd01c0"));
    EXPECT_EQ(Slip::encode(QByteArray()), hex("c0c0"));
    EXPECT_EQ(Slip::encode(hex("0102")), hex("c00102c0"));
}

TEST(SlipDecoder, FramesAcrossChunksJunkAndBadEscapes)
{
    struct Row {
        const char *name;
        QList<QByteArray> chunks;
        // One list per chunk, so a row also fixes when a frame is delivered: an empty list means
        // the chunk completed nothing.
        QList<QList<QByteArray>> framesPerChunk;
    };
    const QList<Row> rows = {
        {"repeated ENDs open one frame", {hex("c0c0c00102c0")}, {{hex("0102")}}},
        {"a frame split over two chunks", {hex("c001"), hex("02c0")}, {{}, {hex("0102")}}},
        {"junk before the first END", {hex("0506c001c0")}, {{hex("01")}}},
        {"bad escape drops the frame up to the next END", {hex("c001dbc002c003c0")}, {{hex("03")}}},
        {"escapes decoded", {hex("c0dbdcdbdd01c0")}, {{hex("c0db01")}}},
        {"closing END opens the next frame", {hex("c001c002c0")}, {{hex("01"), hex("02")}}},
        {"escape split over chunks", {hex("c0db"), hex("dcc0")}, {{}, {hex("c0")}}},
    };
    for (const Row &row : rows) {
        // A fresh decoder per row, since an unfinished frame stays in the decoder between feeds.
        SlipDecoder decoder;
        for (qsizetype i = 0; i < row.chunks.size(); ++i)
            EXPECT_EQ(decoder.feed(row.chunks[i]), row.framesPerChunk[i]) << row.name << " chunk " << i;
    }
}

TEST(SlipDecoder, ResetForgetsTheOpenFrameAndFramesStayUnchanged)
{
    SlipDecoder decoder;
    EXPECT_TRUE(decoder.feed(hex("c00102")).isEmpty());
    decoder.reset();
    EXPECT_TRUE(decoder.feed(hex("01c0")).isEmpty()); // the 01 is ignored until an END opens a frame
    const QList<QByteArray> first = decoder.feed(hex("0a0bc0"));
    ASSERT_EQ(first.size(), 1);
    const QByteArray kept = first[0];
    decoder.feed(hex("0c0dc0"));
    EXPECT_EQ(first[0], kept);
    EXPECT_EQ(first[0], hex("0a0b"));
}

TEST(EspCommand, RequestLayoutWordsAndChecksum)
{
    // Byte 00 marks a request, then come the op, the data length as 16 bits and the checksum as 32
    // bits, both little-endian: two data bytes give 02 00.
    EXPECT_EQ(buildEspCommand(0x08, hex("aabb")), hex("00080200" "00000000" "aabb"));
    EXPECT_EQ(buildEspCommand(0x03, hex("01"), 0xFE), hex("00030100" "fe000000" "01"));
    // Only the low 16 bits of the length are kept.
    EXPECT_EQ(buildEspCommand(0x03, QByteArray(0x10001, 'x')).mid(2, 2), hex("0100"));
    EXPECT_EQ(packWords({1, 0x12345678, 0xFFFFFFFF}), hex("01000000" "78563412" "ffffffff"));
    EXPECT_EQ(espChecksum(QByteArray()), 0xEF);
    // The checksum is an XOR seeded with 0xEF, so a single ef byte cancels it to zero.
    EXPECT_EQ(espChecksum(hex("ef")), 0x00);
    EXPECT_EQ(espChecksum(hex("0102030405")), 0xEF ^ 0x01 ^ 0x02 ^ 0x03 ^ 0x04 ^ 0x05);
    EXPECT_EQ(espSyncPayload(), hex("07071220") + QByteArray(32, '\x55'));
    EXPECT_EQ(espSyncPayload().size(), 36);
}

TEST(EspResponse, ParsesValidFramesAndReadsTheStatus)
{
    const auto ok = EspResponse::tryParse(hex("010804000000000000000000"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->op, 0x08);
    EXPECT_EQ(ok->data.size(), 4);
    EXPECT_FALSE(ok->hasErrorStatus());

    EXPECT_FALSE(EspResponse::tryParse(hex("0108040000000000000000"))); // 11 bytes
    // A first byte of 00 marks a request, not a response; the next frame has 7 bytes and ends
    // inside the 8-byte header.
    EXPECT_FALSE(EspResponse::tryParse(hex("000804000000000000000000")));
    EXPECT_FALSE(EspResponse::tryParse(hex("01080400000000")));

    const auto reg = EspResponse::tryParse(hex("010a0400" "831df000" "00000000" "ffff"));
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg->value, 0x00F01D83u);
    EXPECT_EQ(reg->data, hex("00000000")); // bytes after the announced length are ignored

    // The first data byte, 01, flags the error and the second, 05, is its code.
    const auto failed = EspResponse::tryParse(hex("01030400" "00000000" "01050000"));
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->hasErrorStatus());
    EXPECT_EQ(failed->errorCode(), 5);

    const auto short_ = EspResponse::tryParse(hex("01030200" "00000000" "0105"));
    ASSERT_TRUE(short_);
    EXPECT_FALSE(short_->hasErrorStatus()); // fewer than four data bytes count as success
}

TEST(EspChips, MagicTable)
{
    struct Row {
        quint32 magic;
        std::optional<EmbeddedChipFamily> chip;
    };
    const Row rows[] = {
        {0x00F01D83, EmbeddedChipFamily::esp32},   {0x000007C6, EmbeddedChipFamily::esp32s2},
        {0x00000009, EmbeddedChipFamily::esp32s3}, {0x6921506F, EmbeddedChipFamily::esp32c3},
        {0x1B31506F, EmbeddedChipFamily::esp32c3}, {0x4881606F, EmbeddedChipFamily::esp32c3},
        {0x4361606F, EmbeddedChipFamily::esp32c3}, {0x12345678, std::nullopt},
        {0x00000000, std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(espChipFromMagic(row.magic), row.chip) << std::hex << row.magic;
}
