/*
 * Builds request packets for the ESP ROM loader and parses its responses, both with an 8-byte
 * header before the data. SLIP framing is left to the caller.
 */
#include "embedded/flash/esp_command.h"

#include <QtEndian>

QByteArray buildEspCommand(quint8 op, const QByteArray &data, quint32 checksum)
{
    QByteArray packet(8, '\0');
    packet[0] = '\0';
    packet[1] = char(op);
    // A 1040-byte payload (0x0410) is announced as the bytes 10 04.
    qToLittleEndian<quint16>(quint16(data.size() & 0xFFFF), packet.data() + 2);
    qToLittleEndian<quint32>(checksum, packet.data() + 4);
    packet.append(data);
    return packet;
}

QByteArray packWords(const QList<quint32> &values)
{
    QByteArray bytes(values.size() * 4, '\0');
    for (qsizetype i = 0; i < values.size(); ++i)
        qToLittleEndian<quint32>(values[i], bytes.data() + i * 4);
    return bytes;
}

quint8 espChecksum(const QByteArray &data)
{
    quint8 checksum = 0xEF;
    for (char byte : data)
        checksum ^= quint8(byte);
    return checksum;
}

const QByteArray &espSyncPayload()
{
    static const QByteArray payload = QByteArray("\x07\x07\x12\x20", 4) + QByteArray(32, '\x55');
    return payload;
}

std::optional<EspResponse> EspResponse::tryParse(const QByteArray &frame)
{
    if (frame.size() < 8 || quint8(frame[0]) != 0x01)
        return std::nullopt;
    // The announced length is checked against the real size before anything is copied; bytes
    // beyond it are ignored, so a 14-byte frame announcing 4 keeps bytes 8 to 11.
    const int length = qFromLittleEndian<quint16>(frame.constData() + 2);
    if (frame.size() < 8 + length)
        return std::nullopt;
    EspResponse response;
    response.op = quint8(frame[1]);
    response.value = qFromLittleEndian<quint32>(frame.constData() + 4);
    response.data = frame.mid(8, length);
    return response;
}

bool EspResponse::hasErrorStatus() const
{
    // The status is counted from the end: with 6 data bytes it is byte 2, and the error code is
    // byte 3.
    return data.size() >= statusLength && data[data.size() - statusLength] != '\0';
}

int EspResponse::errorCode() const
{
    return data.size() >= statusLength ? int(quint8(data[data.size() - statusLength + 1])) : 0;
}
