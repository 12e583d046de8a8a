/*
 * Turns Intel HEX text into contiguous memory regions and words the errors for malformed input.
 * decodeIntelHex goes through the bytes once, line by line, checks each record and keeps a base
 * address that address records replace and data records add their own address to. Data goes into a
 * HexImageBuilder, which refuses overlaps and joins adjoining records once the end record is
 * reached. Nothing is returned before that record, so truncated text fails instead of giving part
 * of an image.
 */
#include "embedded/flash/intel_hex.h"

#include <QVarLengthArray>

#include <array>
#include <iterator>
#include <map>
#include <optional>

QString IntelHexException::className() const { return QStringLiteral("IntelHexException"); }

QString IntelHexMessages::unsupportedRecordType(int type)
{
    return QStringLiteral("Intel HEX 记录类型 %1 不受支持。").arg(type);
}

QString IntelHexMessages::duplicateAddress(qint64 address, qint64 line)
{
    // The address is padded to eight hexadecimal digits: 0x8000 is shown as 0x00008000.
    return QStringLiteral("Intel HEX 存在重复地址的记录：第 %1 行的记录再次写入地址 0x%2。")
        .arg(line)
        .arg(address, 8, 16, QLatin1Char('0'));
}

QString IntelHexMessages::beyondAddressSpace(qint64 line)
{
    return QStringLiteral("Intel HEX 第 %1 行的数据超出 4 GiB 地址空间。").arg(line);
}

QString IntelHexMessages::wideTextEncoding(const QString &encoding)
{
    return QStringLiteral("固件文件是 %1 编码的文本，请另存为 ASCII 编码的 Intel HEX 文件后重试。").arg(encoding);
}

namespace {

// One past the last valid address, so it needs 64 bits, and a record may end exactly on it.
constexpr qint64 kAddressSpaceEnd = qint64(1) << 32;

// Text saved as UTF-16 or UTF-32 (with or without a byte-order mark): the first
// character, ':' or a byte-order mark, is spread over two or four bytes.
std::optional<QString> wideTextEncodingOf(const QByteArray &bytes)
{
    const auto starts = [&](std::initializer_list<uchar> prefix) {
        if (bytes.size() < qsizetype(prefix.size()))
            return false;
        qsizetype i = 0;
        for (const uchar byte : prefix) {
            if (uchar(bytes[i++]) != byte)
                return false;
        }
        return true;
    };
    // UTF-32 has to be tested first: its little-endian prefixes begin with the UTF-16 ones (FF FE,
    // or ':' and 0), so the other order would report such a file as UTF-16.
    if (starts({0xFF, 0xFE, 0, 0}) || starts({0, 0, 0xFE, 0xFF}) || starts({':', 0, 0, 0}) || starts({0, 0, 0, ':'}))
        return QStringLiteral("UTF-32");
    if (starts({0xFF, 0xFE}) || starts({0xFE, 0xFF}) || starts({':', 0}) || starts({0, ':'}))
        return QStringLiteral("UTF-16");
    return std::nullopt;
}

// Maps a byte to its digit value, or to -1 when it is no hexadecimal digit, so one lookup both
// validates and converts. With 256 entries any uchar is a valid index.
constexpr std::array<qint8, 256> hexDigitTable()
{
    std::array<qint8, 256> table{};
    for (auto &value : table)
        value = -1;
    for (int c = '0'; c <= '9'; ++c)
        table[c] = qint8(c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
        table[c] = qint8(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c)
        table[c] = qint8(c - 'a' + 10);
    return table;
}
constexpr std::array<qint8, 256> hexDigit = hexDigitTable();

// The characters a line is trimmed of: the text is read one character per byte (Latin-1),
// so these are the Latin-1 characters that count as white space.
bool isBlank(uchar c) { return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0; }

qsizetype skipByteOrderMark(const QByteArray &bytes)
{
    return bytes.size() >= 3 && uchar(bytes[0]) == 0xEF && uchar(bytes[1]) == 0xBB && uchar(bytes[2]) == 0xBF ? 3 : 0;
}

enum RecordType : uchar {
    dataRecord = 0x00,
    endOfFileRecord = 0x01,
    extendedSegmentAddress = 0x02,
    startSegmentAddress = 0x03,
    extendedLinearAddress = 0x04,
    startLinearAddress = 0x05,
};

// Data records by absolute start; the bytes live in one pool so a large image costs one
// allocation rather than one per record.
struct StoredRecord {
    // Exclusive: the address just after the record's last byte.
    qint64 end;
    // An offset rather than a pointer, which would dangle if the pool were reallocated while
    // growing.
    qsizetype poolOffset;
};

// Keeps the stored records non-empty and free of overlaps. Ordered by start they are then ordered
// by end too, which is why add() needs to look only at the two neighbours of a new record.
class HexImageBuilder {
public:
    explicit HexImageBuilder(qsizetype expectedBytes) { pool_.reserve(expectedBytes); }

    void add(qint64 address, const uchar *data, int length, qint64 line)
    {
        if (length == 0)
            return; // a data record without bytes holds nothing to write
        const qint64 end = address + length;
        // The first record starting at or after address; the one before it is the only
        // earlier-starting record that can reach into the new range. With 0x100-0x10F stored, a
        // record at 0x108 is caught by that predecessor, whose end 0x110 lies above 0x108.
        auto next = records_.lower_bound(address);
        // The first address of this record that an earlier one already holds.
        if (next != records_.begin() && std::prev(next)->second.end > address)
            throw IntelHexException(IntelHexMessages::duplicateAddress(address, line));
        // The other side: with 0x100 stored, 16 bytes at 0xF8 end at 0x108, so the clash is
        // reported at 0x100, not at 0xF8.
        if (next != records_.end() && next->first < end)
            throw IntelHexException(IntelHexMessages::duplicateAddress(next->first, line));
        // The pool's size is this record's offset only until the bytes are appended, so the entry
        // has to be made first.
        records_.emplace_hint(next, address, StoredRecord{end, pool_.size()});
        pool_.append(reinterpret_cast<const char *>(data), length);
    }

    bool isEmpty() const { return records_.empty(); }

    QList<IntelHexRegion> regions() const
    {
        QList<IntelHexRegion> result;
        for (const auto &[start, record] : records_) {
            const qsizetype length = qsizetype(record.end - start);
            // A new region starts only at a gap. Records at 0x00 and 0x10 of 16 bytes each share
            // one region, while a following one at 0x30 opens another, whatever their order in the
            // text.
            if (result.isEmpty() || result.last().start + result.last().bytes.size() != start)
                result.append(IntelHexRegion{start, {}});
            result.last().bytes.append(pool_.constData() + record.poolOffset, length);
        }
        return result;
    }

private:
    std::map<qint64, StoredRecord> records_;
    QByteArray pool_;
};

} // namespace

bool looksLikeIntelHex(const QByteArray &bytes)
{
    qsizetype i = skipByteOrderMark(bytes);
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (c != '\n' && c != '\r' && c != '\t' && c != ' ')
            break;
        ++i;
    }
    if (i >= bytes.size() || bytes[i] != ':')
        return false;
    // Ten digits are what even the shortest record has: count, address, type and checksum. Text
    // that ends sooner is judged by the digits it does have, so a lone ':' passes.
    const qsizetype last = std::min<qsizetype>(bytes.size(), i + 1 + 10);
    for (qsizetype j = i + 1; j < last; ++j) {
        if (hexDigit[uchar(bytes[j])] < 0)
            return false;
    }
    return true;
}

QList<IntelHexRegion> decodeIntelHex(const QByteArray &bytes)
{
    // Comes before any parsing, because the zero bytes of wide text would otherwise surface as a
    // misleading record error.
    if (const std::optional<QString> encoding = wideTextEncodingOf(bytes))
        throw IntelHexException(IntelHexMessages::wideTextEncoding(*encoding));
    const auto *text = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype position = skipByteOrderMark(bytes);

    // Every data byte takes two characters of text, so half the size is an upper bound and the
    // pool does not have to grow.
    HexImageBuilder image(size / 2);
    QVarLengthArray<uchar, 300> record;
    qint64 base = 0;

    // The number of the line being read, as an editor counts them (CR LF, LF or CR ends one).
    qint64 lineNumber = 1;
    // Runs ahead of lineNumber: it has already counted the line ends behind the current line,
    // while errors must still name the line itself.
    qint64 nextLineNumber = 1;
    while (position < size) {
        // One line: up to the next CR or LF; a run of them separates lines.
        qsizetype lineEnd = position;
        while (lineEnd < size && text[lineEnd] != '\n' && text[lineEnd] != '\r')
            ++lineEnd;
        qsizetype first = position;
        qsizetype last = lineEnd;
        position = lineEnd;
        lineNumber = nextLineNumber;
        while (position < size && (text[position] == '\n' || text[position] == '\r')) {
            // Counts an LF, or a CR that no LF follows. CR LF therefore adds one and LF LF adds
            // two, so blank lines are skipped as records but still counted.
            if (text[position] == '\n' || position + 1 == size || text[position + 1] != '\n')
                ++nextLineNumber;
            ++position;
        }
        while (first < last && isBlank(text[first]))
            ++first;
        while (last > first && isBlank(text[last - 1]))
            --last;
        const qsizetype length = last - first;
        if (length == 0)
            continue;

        if (text[first] != ':')
            throw IntelHexException(IntelHexMessages::missingColon);
        // A colon plus whole bytes is always an odd number of characters, and the five bytes
        // around the data make 11 the minimum, as in ":00000001FF".
        if (length % 2 == 0 || length < 11)
            throw IntelHexException(IntelHexMessages::invalidLength);
        const qsizetype byteCount = (length - 1) / 2;
        record.resize(byteCount);
        uchar sum = 0;
        for (qsizetype k = 0; k < byteCount; ++k) {
            const int high = hexDigit[text[first + 1 + 2 * k]];
            const int low = hexDigit[text[first + 2 + 2 * k]];
            if (high < 0 || low < 0)
                throw IntelHexException(IntelHexMessages::nonHexCharacter);
            record[k] = uchar(high << 4 | low);
            // The checksum byte is summed as well, which must bring a valid record to 0 modulo
            // 256: for ":00000001FF", 0x01 + 0xFF = 0x100.
            sum = uchar(sum + record[k]);
        }
        const int dataLength = record[0];
        // The five extra bytes are count, address (two), type and checksum. Past this check, data
        // and dataLength stay within the record.
        if (byteCount != dataLength + 5)
            throw IntelHexException(IntelHexMessages::countMismatch);
        if (sum != 0)
            throw IntelHexException(IntelHexMessages::checksumMismatch);

        const int address = record[1] << 8 | record[2];
        const int type = record[3];
        const uchar *data = record.constData() + 4;
        switch (type) {
        case dataRecord:
            // With base 0xFFFF0000 and address 0xFFF8, eight bytes end exactly at the limit and
            // are accepted; nine are refused.
            if (base + address + dataLength > kAddressSpaceEnd)
                throw IntelHexException(IntelHexMessages::beyondAddressSpace(lineNumber));
            image.add(base + address, data, dataLength, lineNumber);
            break;
        case endOfFileRecord:
            // The end record stops the decoding, so text after it is not examined.
            if (image.isEmpty())
                throw IntelHexException(IntelHexMessages::noData);
            return image.regions();
        case extendedSegmentAddress:
        case extendedLinearAddress:
            // An address record carries exactly the two bytes of the new base.
            if (dataLength != 2)
                throw IntelHexException(IntelHexMessages::countMismatch);
            // The new base replaces the old one. A segment value of 0x1000 gives 0x10000, a linear
            // value of 0x0800 gives 0x08000000.
            base = qint64(data[0] << 8 | data[1]) * (type == extendedSegmentAddress ? 16 : 65536);
            break;
        // Start addresses name an entry point and hold no image data, so they are checked like
        // other records and then ignored.
        case startSegmentAddress:
        case startLinearAddress:
            break;
        default:
            throw IntelHexException(IntelHexMessages::unsupportedRecordType(type));
        }
    }
    throw IntelHexException(IntelHexMessages::missingEndRecord);
}
