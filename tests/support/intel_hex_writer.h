#pragma once

#include <QByteArray>
#include <QList>

// Writes Intel HEX text for tests and benchmarks: one record per line, each record built
// from its type, 16-bit address and data with the checksum filled in.
namespace IntelHexWriter {

inline QByteArray record(int type, int address, const QByteArray &data)
{
    QByteArray bytes;
    bytes.append(char(data.size()));
    bytes.append(char((address >> 8) & 0xFF));
    bytes.append(char(address & 0xFF));
    bytes.append(char(type));
    bytes.append(data);
    uchar sum = 0;
    for (char c : bytes)
        sum = uchar(sum + uchar(c));
    bytes.append(char(uchar(-sum)));
    return ':' + bytes.toHex().toUpper();
}

inline QByteArray endOfFile() { return record(0x01, 0, {}); }

inline QByteArray extendedLinear(quint32 upper16)
{
    return record(0x04, 0, QByteArray::fromHex(QByteArray::number(upper16, 16).rightJustified(4, '0')));
}

struct Block {
    qint64 start = 0;
    QByteArray bytes;
};

// The blocks as data records of at most recordSize bytes, with an extended linear address
// record whenever the upper 16 address bits change, and the end-of-file record.
inline QByteArray encode(const QList<Block> &blocks, int recordSize = 16, const QByteArray &lineEnd = "\n")
{
    QByteArray text;
    qint64 upper = -1;
    for (const Block &block : blocks) {
        for (qsizetype offset = 0; offset < block.bytes.size();) {
            const qint64 address = block.start + offset;
            if ((address >> 16) != upper) {
                upper = address >> 16;
                text += extendedLinear(quint32(upper)) + lineEnd;
            }
            // A record never crosses a 64 KiB boundary.
            const qsizetype room = 0x10000 - (address & 0xFFFF);
            const qsizetype length = std::min<qsizetype>({recordSize, block.bytes.size() - offset, room});
            text += record(0x00, int(address & 0xFFFF), block.bytes.mid(offset, length)) + lineEnd;
            offset += length;
        }
    }
    return text + endOfFile() + lineEnd;
}

} // namespace IntelHexWriter
