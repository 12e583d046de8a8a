/*
 * Builds K210 request frames and interprets the status of replies. A payload builder lays out
 * address, length and data, then buildK210Frame puts the opcode and the payload's checksum in
 * front. Apart from the checksum table, which is built once, the functions share no state.
 */
#include "embedded/flash/k210_command.h"

#include "common/invalid_argument_exception.h"

#include <QtEndian>

#include <array>

namespace {

// Built on first use.
const std::array<quint32, 256> &crcTable()
{
    // A local static is initialised exactly once, even if several worker threads arrive here
    // together.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> entries{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            // Eight steps, one per bit and lowest bit first, give the entry that lets k210Crc32
            // take a whole byte at a time.
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    return table;
}

void appendLittleEndian32(QByteArray &bytes, quint32 value)
{
    char buffer[4];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, 4);
}

void appendLittleEndian16(QByteArray &bytes, quint16 value)
{
    char buffer[2];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, 2);
}

} // namespace

quint32 k210Crc32(const QByteArray &bytes)
{
    const auto &table = crcTable();
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : bytes)
        crc = table[(crc ^ uchar(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

QByteArray buildK210Frame(quint16 op, const QByteArray &payload)
{
    QByteArray frame;
    frame.reserve(8 + payload.size());
    appendLittleEndian16(frame, op);
    appendLittleEndian16(frame, 0);
    // Covers the payload only, not the opcode. An empty payload has the checksum 0, so a nop frame
    // is C2 followed by seven zero bytes.
    appendLittleEndian32(frame, k210Crc32(payload));
    frame.append(payload);
    return frame;
}

QByteArray buildK210MemoryPayload(quint32 address, const QByteArray &data)
{
    QByteArray payload;
    payload.reserve(8 + data.size());
    appendLittleEndian32(payload, address);
    appendLittleEndian32(payload, quint32(data.size()));
    payload.append(data);
    return payload;
}

QByteArray buildK210FlashPayload(quint32 address, const QByteArray &data) { return buildK210MemoryPayload(address, data); }

quint16 k210ReplyStatus(const QByteArray &reply)
{
    if (reply.size() < 4)
        throw InvalidArgumentException(QStringLiteral("K210 reply frame is too short"));
    return qFromLittleEndian<quint16>(reply.constData() + 2);
}

QString k210StatusMessage(quint16 status)
{
    switch (status) {
    case K210Status::ok:
        return QStringLiteral("成功");
    case K210Status::badDataLength:
        return QStringLiteral("数据长度不被接受");
    case K210Status::badDataChecksum:
        return QStringLiteral("数据校验失败");
    case K210Status::invalidCommand:
        return QStringLiteral("设备不支持该命令");
    case K210Status::initFailed:
        return QStringLiteral("设备初始化失败");
    default:
        // Unlisted values are shown in lowercase hexadecimal, for example 0xe5.
        return QStringLiteral("未知错误 0x") + QString::number(status, 16);
    }
}
