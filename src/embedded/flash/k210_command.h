#pragma once

#include <QByteArray>
#include <QString>

// Frames of the K210 boot ROM's ISP protocol and of the ISP loader, before SLIP
// encoding. Numbers are little-endian.
namespace K210Op {
inline constexpr quint16 nop = 0xC2;
inline constexpr quint16 memoryWrite = 0xC3;
inline constexpr quint16 memoryBoot = 0xC5;
inline constexpr quint16 flashWrite = 0xD4;
inline constexpr quint16 flashInit = 0xD7;
} // namespace K210Op

namespace K210Status {
inline constexpr quint16 ok = 0xE0;
inline constexpr quint16 badDataLength = 0xE1;
inline constexpr quint16 badDataChecksum = 0xE2;
inline constexpr quint16 invalidCommand = 0xE3;
inline constexpr quint16 initFailed = 0xE4;
} // namespace K210Status

// The standard CRC-32 (zlib, Ethernet): reflected polynomial 0xEDB88320, initial value
// and final complement 0xFFFFFFFF.
quint32 k210Crc32(const QByteArray &bytes);

// op (16 bits), 0 (16 bits), CRC-32 of the payload (32 bits), the payload.
QByteArray buildK210Frame(quint16 op, const QByteArray &payload);

// address (32 bits), data length (32 bits), the data: the payload of a RAM write, and of
// the boot request with no data.
QByteArray buildK210MemoryPayload(quint32 address, const QByteArray &data);
// The same layout for a flash write.
QByteArray buildK210FlashPayload(quint32 address, const QByteArray &data);

// The status in bytes 2-3 of a reply frame. Throws InvalidArgumentException for a
// frame shorter than 4 bytes.
quint16 k210ReplyStatus(const QByteArray &reply);

// The user-facing text of a status: "成功", the four known errors, or "未知错误 0x…".
QString k210StatusMessage(quint16 status);
