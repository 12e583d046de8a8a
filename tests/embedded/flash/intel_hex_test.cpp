/*
 * Checks the Intel HEX decoder in two ways: against hand-written records with known results, and
 * against objcopy on generated and installed files. The hand-written cases cover the refusals and
 * their messages, the address bases, the joining of records into regions and the tolerated layout,
 * as well as the cheap test for whether bytes look like Intel HEX at all. The comparisons write or
 * find a file, run both decoders on it and expect equal regions, or a refusal where objcopy's
 * sections overlap. Random data comes from a fixed seed, so a failing image can be produced again.
 */
#include "embedded/flash/intel_hex.h"
#include "support/intel_hex_writer.h"
#include "support/objcopy_reference.h"

#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace IntelHexMessages;
namespace W = IntelHexWriter;

// One record per line, so the position in the list, counted from 1, is the line number that an
// error message should name.
QByteArray lines(const QList<QByteArray> &records) { return records.join('\n') + '\n'; }

// Byte i is (7i + seed) mod 256, so pattern(4) is 00 07 0E 15. As 7 is odd, no value repeats
// within 256 bytes, and a shifted or swapped piece shows up in a comparison.
QByteArray pattern(int length, int seed = 0)
{
    QByteArray bytes(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        bytes[i] = char((i * 7 + seed) & 0xFF);
    return bytes;
}

// The message decodeIntelHex fails with, or an empty text when it succeeds.
QString failureOf(const QByteArray &text)
{
    // Only IntelHexException is turned into text; another exception type passes through and fails
    // the calling test.
    try {
        decodeIntelHex(text);
    } catch (const IntelHexException &error) {
        return error.message();
    }
    return {};
}

TEST(IntelHexDecoding, EveryFailureHasItsMessage)
{
    // Occupies 0x0000 to 0x000F, which the overlap cases below build on.
    const QByteArray data16 = W::record(0x00, 0x0000, pattern(16));
    const struct {
        const char *what;
        QByteArray text;
        QString message;
    } cases[] = {
        {"no colon", lines({"1000000000", W::endOfFile()}), missingColon},
        {"even length", lines({":00000001FF0", W::endOfFile()}), invalidLength},
        {"shorter than 11", lines({":000001FF", W::endOfFile()}), invalidLength},
        {"non-hex pair", lines({":00000001FG", W::endOfFile()}), nonHexCharacter},
        {"count larger than the bytes", lines({":0200000001FD", W::endOfFile()}), countMismatch},
        {"count smaller than the bytes", lines({":00000000AAFF", W::endOfFile()}), countMismatch},
        {"checksum", lines({":00000001FE"}), checksumMismatch},
        {"type 6", lines({W::record(0x06, 0, {}), W::endOfFile()}), unsupportedRecordType(6)},
        {"type 0x10 in decimal", lines({W::record(0x10, 0, {}), W::endOfFile()}), QStringLiteral("Intel HEX 记录类型 16 不受支持。")},
        {"same start twice", lines({data16, W::record(0x00, 0x0000, pattern(4)), W::endOfFile()}), duplicateAddress(0, 2)},
        {"overlap from above", lines({data16, W::record(0x00, 0x0008, pattern(16)), W::endOfFile()}), duplicateAddress(8, 2)},
        {"overlap from below", lines({W::record(0x00, 0x0008, pattern(16)), data16, W::endOfFile()}), duplicateAddress(8, 2)},
        {"overlap through a base", lines({W::record(0x02, 0, QByteArray::fromHex("0001")), data16, W::record(0x02, 0, QByteArray::fromHex("0000")),
                                          W::record(0x00, 0x0018, pattern(16)), W::endOfFile()}), duplicateAddress(0x18, 4)},
        {"no end record", lines({data16}), missingEndRecord},
        {"nothing at all", QByteArray(), missingEndRecord},
        {"only the end record", lines({W::endOfFile()}), noData},
        {"only empty data records", lines({W::record(0x00, 0x10, {}), W::endOfFile()}), noData},
        {"linear address with one byte", lines({W::record(0x04, 0, QByteArray::fromHex("08")), W::endOfFile()}), countMismatch},
        {"segment address with three bytes", lines({W::record(0x02, 0, QByteArray::fromHex("000000")), W::endOfFile()}), countMismatch},
        // Past 0xFFFFFFFF: neither wrapped to 0 nor kept as a 33-bit address.
        {"data running past 4 GiB", lines({W::record(0x04, 0, QByteArray::fromHex("FFFF")), W::record(0x00, 0xFFF8, pattern(16)),
                                           W::endOfFile()}), beyondAddressSpace(2)},
        {"UTF-16 with a byte-order mark", QByteArray("\xFF\xFE:\x00", 4), wideTextEncoding(QStringLiteral("UTF-16"))},
        {"UTF-16 big-endian without one", QByteArray("\x00:\x000", 4), wideTextEncoding(QStringLiteral("UTF-16"))},
        {"UTF-32 with a byte-order mark", QByteArray("\xFF\xFE\x00\x00:\x00\x00\x00", 8), wideTextEncoding(QStringLiteral("UTF-32"))},
        // The first offending line decides, not the gravest fault.
        {"checksum before overlap", lines({data16, ":00000001FE", data16, W::endOfFile()}), checksumMismatch},
        {"overlap before checksum", lines({data16, data16, ":00000001FE", W::endOfFile()}), duplicateAddress(0, 2)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(failureOf(c.text), c.message) << c.what;
    }
    // toString() puts the class name around the message, while message() gives the bare text
    // compared above.
    EXPECT_EQ(IntelHexException(noData).toString(), QStringLiteral("IntelHexException(Intel HEX 不含任何数据。)"));
}

TEST(IntelHexDecoding, TheOverlapRefusalNamesTheAddressAndTheLineOfTheSecondRecord)
{
    const QByteArray first = W::record(0x04, 0, QByteArray::fromHex("0800")) + "\r\n" + W::record(0x00, 0x0100, pattern(16));
    const QByteArray second = W::record(0x00, 0x010C, pattern(8));
    // Blank lines and every kind of line end count as an editor counts them.
    const std::pair<const char *, qint64> separators[] = {{"\n", 3}, {"\r\n", 3}, {"\r", 3}, {"\r\n\r\n", 4},
                                                         {"\n\n\n", 5}, {"\r\r\n", 4}};
    for (const auto &[separator, line] : separators) {
        const QByteArray text = first + separator + second + "\n" + W::endOfFile() + "\n";
        EXPECT_EQ(failureOf(text), QStringLiteral("Intel HEX 存在重复地址的记录：第 %1 行的记录再次写入地址 0x0800010c。").arg(line))
            << QByteArray(separator).toHex().constData();
    }
}

TEST(IntelHexDecoding, RecordTypesSetTheBaseOrAreIgnored)
{
    const QByteArray four = pattern(4);
    // A segment base counts in 16-byte steps, so 0x1000 with offset 0x10 gives 0x10010; a linear
    // base supplies the upper 16 bits, so 0x0800 gives 0x08000000. Start-address records (types 3
    // and 5) must neither move the data nor reset a base already set. The last case ends exactly
    // at 4 GiB: its final byte is at 0xFFFFFFFF, which is still allowed.
    const struct {
        const char *what;
        QList<QByteArray> records;
        // 64 bits wide, since 0xFFFFFFFC does not fit a signed 32-bit integer.
        qint64 start;
    } cases[] = {
        {"plain data", {W::record(0x00, 0x1234, four)}, 0x1234},
        {"segment base × 16", {W::record(0x02, 0, QByteArray::fromHex("1000")), W::record(0x00, 0x0010, four)}, 0x10010},
        {"linear base × 65536", {W::record(0x04, 0, QByteArray::fromHex("0800")), W::record(0x00, 0x0000, four)}, 0x08000000},
        {"start segment ignored", {W::record(0x03, 0, QByteArray::fromHex("00001234")), W::record(0x00, 0x0020, four)}, 0x20},
        {"start linear ignored", {W::record(0x05, 0, QByteArray::fromHex("08000145")), W::record(0x00, 0x0020, four)}, 0x20},
        {"base stays until replaced", {W::record(0x04, 0, QByteArray::fromHex("0001")), W::record(0x05, 0, QByteArray::fromHex("00000000")),
                                       W::record(0x00, 0x0004, four)}, 0x10004},
        {"up to the top of the address space", {W::record(0x04, 0, QByteArray::fromHex("FFFF")), W::record(0x00, 0xFFFC, four)},
         0xFFFFFFFCll},
    };
    for (const auto &c : cases) {
        QList<QByteArray> records = c.records;
        // Without the end record each case would be refused instead of decoded.
        records << W::endOfFile();
        const auto regions = decodeIntelHex(lines(records));
        // Has to stop the test on a wrong count, as regions[0] is read next.
        ASSERT_EQ(regions.size(), 1) << c.what;
        EXPECT_EQ(regions[0].start, c.start) << c.what;
        EXPECT_EQ(regions[0].bytes, four) << c.what;
    }
}

TEST(IntelHexDecoding, RecordsJoinIntoRegionsAscending)
{
    // Different seeds make the three blocks start with 1, 2 and 3, so joining them in the wrong
    // order cannot pass.
    const QByteArray a = pattern(16, 1), b = pattern(16, 2), c = pattern(16, 3);
    // Touching records join; a gap starts a new region; file order does not matter.
    EXPECT_EQ(decodeIntelHex(lines({W::record(0, 0x0000, a), W::record(0, 0x0010, b), W::endOfFile()})),
              (QList<IntelHexRegion>{{0, a + b}}));
    // The first record ends at 0x0F and the next begins at 0x20; the 16 missing bytes are not
    // filled in.
    EXPECT_EQ(decodeIntelHex(lines({W::record(0, 0x0000, a), W::record(0, 0x0020, b), W::endOfFile()})),
              (QList<IntelHexRegion>{{0, a}, {0x20, b}}));
    // The highest record comes first in the file, yet the result is one region starting at 0.
    EXPECT_EQ(decodeIntelHex(lines({W::record(0, 0x0020, c), W::record(0, 0x0000, a), W::record(0, 0x0010, b), W::endOfFile()})),
              (QList<IntelHexRegion>{{0, a + b + c}}));
    // A record ending where the next base begins continues the region across the base change.
    EXPECT_EQ(decodeIntelHex(lines({W::record(0, 0xFFF0, a), W::record(0x04, 0, QByteArray::fromHex("0001")),
                                    W::record(0, 0x0000, b), W::endOfFile()})),
              (QList<IntelHexRegion>{{0xFFF0, a + b}}));
}

TEST(IntelHexDecoding, LayoutAroundTheRecordsDoesNotMatter)
{
    const QByteArray plain = lines({W::record(0x04, 0, QByteArray::fromHex("0800")), W::record(0, 0, pattern(16)),
                                    W::record(0, 0x10, pattern(8)), W::endOfFile()});
    // A UTF-8 byte-order mark and blank lines before the first record; the loop then adds
    // lower-case digits, surrounding blanks and empty lines.
    QByteArray decorated = "\xEF\xBB\xBF\r\n\r\n";
    // `plain` ends with a newline, so the last piece of the split is empty and becomes a line
    // holding nothing but blanks.
    for (const QByteArray &line : plain.split('\n'))
        decorated += "  " + line.toLower() + " \t\r\n\r\n";
    EXPECT_EQ(decodeIntelHex(decorated), decodeIntelHex(plain));
    // Old Mac line ends (CR only) split lines too.
    QByteArray crOnly = plain;
    crOnly.replace('\n', '\r');
    EXPECT_EQ(decodeIntelHex(crOnly), decodeIntelHex(plain));
    // Nothing after the end-of-file record is read, however malformed.
    EXPECT_EQ(decodeIntelHex(plain + "garbage\n:0\nZZ"), decodeIntelHex(plain));
}

TEST(IntelHexDecoding, LooksLikeIntelHex)
{
    // Far looser than decoding: a lone colon is accepted here, though the decoder refuses a line
    // shorter than 11 characters. Blanks and a complete UTF-8 byte-order mark are skipped before
    // the colon is looked for; with nothing after them, or with only part of the mark, the answer
    // is no.
    const struct {
        QByteArray bytes;
        bool expected;
    } cases[] = {
        {"\n\r\n \t:10000000", true},
        {"\xEF\xBB\xBF:020000040800F2", true},
        {":", true},           // the colon may be the last byte
        {":0a1B", true},       // fewer than ten digits, either case
        {":0123456789ABCDEFXYZ", true}, // only the first ten digits are looked at
        {":01234G", false},
        {"\xE9\x03\x02\x20", false}, // a raw ESP image
        {"", false},
        {"  \n", false},
        {"\xEF\xBB", false},
        {"\xEF\xBB\xBF", false},
        {"x:1000", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(looksLikeIntelHex(c.bytes), c.expected) << c.bytes.toHex().constData();
}

// The ASSERT leaves only this helper, so a caller carries on after a failed open. The QFile
// destructor flushes and closes the file, which is why objcopy can read it as soon as this
// returns.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Decodes the file and converts it with objcopy; both must give the same bytes at the same
// addresses. A file whose records share addresses (objcopy's sections overlap) must be
// refused instead. Gives whether the file was one of those.
bool expectSameAsObjcopy(const QString &path)
{
    // Uses EXPECT throughout because an ASSERT cannot return from a function that gives a value;
    // the cases that cannot go on return by hand.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray text = file.readAll();
    EXPECT_TRUE(looksLikeIntelHex(text)) << path.toStdString();
    const auto reference = objcopyRegionsOfHexFile(path);
    EXPECT_TRUE(reference.has_value()) << "objcopy failed on " << path.toStdString();
    // Also false when objcopy failed; the failed expectation above is what reports that.
    if (!reference)
        return false;
    if (reference->overlapping) {
        // Only the start of the message is compared, because the address and line after it depend
        // on the file.
        EXPECT_TRUE(failureOf(text).startsWith(QStringLiteral("Intel HEX 存在重复地址的记录："))) << path.toStdString();
        return true;
    }
    const QList<IntelHexRegion> ours = decodeIntelHex(text);
    EXPECT_EQ(ours.size(), reference->regions.size()) << path.toStdString();
    // Runs to the shorter of the two lists, so a differing count is reported above without reading
    // past the end of either.
    for (qsizetype i = 0; i < std::min(ours.size(), reference->regions.size()); ++i) {
        EXPECT_EQ(ours[i].start, reference->regions[i].start) << path.toStdString() << " region " << i;
        // Compared as a plain bool, so a mismatch does not print two regions that may be tens of
        // kilobytes long.
        EXPECT_TRUE(ours[i].bytes == reference->regions[i].bytes) << path.toStdString() << " region " << i;
    }
    return false;
}

TEST(IntelHexDecoding, MatchesObjcopyOnGeneratedImages)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QRandomGenerator random(12345);
    auto randomBytes = [&](int length) {
        QByteArray bytes(length, Qt::Uninitialized);
        for (char &byte : bytes)
            byte = char(random.bounded(256));
        return bytes;
    };
    // Several blocks per image, some across 64 KiB boundaries, records of varying size,
    // CRLF line ends.
    for (int image = 0; image < 6; ++image) {
        QList<W::Block> blocks;
        // Images start 0x08000000 apart, far more than four blocks can span, so all but the first
        // also need a linear base above zero.
        qint64 address = qint64(image) * 0x08000000 + random.bounded(0x100);
        for (int b = 0; b < 4; ++b) {
            const int length = 1 + random.bounded(40000);
            blocks.append({address, randomBytes(length)});
            // The added 1 leaves a gap of at least one byte between blocks. They therefore neither
            // touch nor overlap, which is why none of these files may be refused.
            address += length + 1 + random.bounded(0x30000);
        }
        const QString path = folder.filePath(QStringLiteral("image%1.hex").arg(image));
        // Records carry 1 to 32 data bytes; images with an odd number get CRLF line ends.
        writeFile(path, W::encode(blocks, 1 + random.bounded(32), image % 2 ? "\r\n" : "\n"));
        EXPECT_FALSE(expectSameAsObjcopy(path));
    }
    // Segment addressing and records out of address order.
    const QString segmented = folder.filePath(QStringLiteral("segmented.hex"));
    // Segment 1000 puts the first 32 bytes at 0x10040. Back at base 0, the record for 0x0100 comes
    // before the one for 0x00F0; the two touch, so they must come out as one region of 32 bytes at
    // 0x00F0.
    writeFile(segmented, lines({W::record(0x02, 0, QByteArray::fromHex("1000")), W::record(0, 0x0040, randomBytes(32)),
                                W::record(0x02, 0, QByteArray::fromHex("0000")), W::record(0, 0x0100, randomBytes(16)),
                                W::record(0, 0x00F0, randomBytes(16)), W::record(0x03, 0, QByteArray::fromHex("00000100")),
                                W::endOfFile()}));
    EXPECT_FALSE(expectSameAsObjcopy(segmented));
    // Overlapping records, which objcopy keeps as overlapping sections, are refused.
    const QString overlapping = folder.filePath(QStringLiteral("overlapping.hex"));
    // The first record covers 0x7FF0 to 0x7FFF, so the two bytes at 0x7FFE lie wholly inside it.
    writeFile(overlapping, lines({W::record(0, 0x7FF0, randomBytes(16)), W::record(0, 0x7FFE, randomBytes(2)), W::endOfFile()}));
    EXPECT_TRUE(expectSameAsObjcopy(overlapping));
}

// HEX files that Debian packages install (AVR bootloaders, the micro:bit MicroPython
// runtime for an ARM core), when they are on this machine. Debian's optiboot images for
// the ATmega168 and ATmega328 put their two version bytes over the last two bytes of a
// code record (0x3FFE / 0x7FFE): those two files are refused.
TEST(IntelHexDecoding, MatchesObjcopyOnInstalledFirmwareFiles)
{
    QStringList files;
    for (const QString &root : {QStringLiteral("/usr/share/arduino/hardware/arduino/avr/bootloaders"),
                                QStringLiteral("/usr/share/firmware-microbit-micropython")}) {
        // A root that does not exist gives no entries, so a machine without the packages ends up
        // in the skip below.
        QDirIterator it(root, {QStringLiteral("*.hex")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    if (files.isEmpty())
        GTEST_SKIP() << "no packaged HEX files on this machine";
    int refused = 0;
    for (const QString &path : files)
        refused += expectSameAsObjcopy(path) ? 1 : 0;
    // At least one file must have gone through the full comparison; if all were refused, no
    // decoded bytes would have been checked.
    EXPECT_LT(refused, files.size());
}

} // namespace
