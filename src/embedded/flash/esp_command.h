#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

// Command codes of the ESP ROM loader that the ESP engine sends.
namespace EspCommand {
inline constexpr quint8 flashBegin = 0x02;
inline constexpr quint8 flashData = 0x03;
inline constexpr quint8 flashEnd = 0x04;
inline constexpr quint8 sync = 0x08;
inline constexpr quint8 readReg = 0x0A;
inline constexpr quint8 spiSetParams = 0x0B;
inline constexpr quint8 spiAttach = 0x0D;
inline constexpr quint8 changeBaudRate = 0x0F;
} // namespace EspCommand

// A request packet: direction 0, the code, the data length (low 16 bits), the checksum
// and the data, little-endian.
QByteArray buildEspCommand(quint8 op, const QByteArray &data, quint32 checksum = 0);
// Each value's low 32 bits, little-endian.
QByteArray packWords(const QList<quint32> &values);
// 0xEF XORed with every byte.
quint8 espChecksum(const QByteArray &data);
// 07 07 12 20 and 32 bytes of 0x55.
const QByteArray &espSyncPayload();

// A response of the ROM loader.
struct EspResponse {
    quint8 op = 0;
    quint32 value = 0;
    QByteArray data;
    // The ROM loader ends its data with four status bytes.
    int statusLength = 4;

    // A response frame: at least 8 bytes, direction 1, and the data its length announces.
    static std::optional<EspResponse> tryParse(const QByteArray &frame);

    // Fewer than four data bytes count as success.
    bool hasErrorStatus() const;
    // The loader's error code (the byte after the status), 0 without status bytes.
    int errorCode() const;
};
