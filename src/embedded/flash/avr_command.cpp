#include "embedded/flash/avr_command.h"

#include <stdexcept>

QByteArray buildAvrCommand(QByteArray bytes)
{
    bytes.append(char(AvrStk::crcEop));
    return bytes;
}

QByteArray buildAvrLoadAddress(quint32 byteAddress)
{
    const quint32 word = byteAddress >> 1;
    QByteArray frame;
    frame.append(char(AvrStk::loadAddress));
    frame.append(char(word & 0xFF));
    frame.append(char((word >> 8) & 0xFF));
    return buildAvrCommand(frame);
}

namespace {
QByteArray pageHeader(quint8 command, int length)
{
    QByteArray frame;
    frame.append(char(command));
    frame.append(char((length >> 8) & 0xFF));
    frame.append(char(length & 0xFF));
    frame.append(char(AvrStk::flashMemory));
    return frame;
}
} // namespace

QByteArray buildAvrProgramPage(const QByteArray &data)
{
    if (data.isEmpty() || data.size() > 256)
        throw std::invalid_argument("AVR page must be 1..256 bytes");
    return buildAvrCommand(pageHeader(AvrStk::progPage, int(data.size())) + data);
}

QByteArray buildAvrReadPage(int length) { return buildAvrCommand(pageHeader(AvrStk::readPage, length)); }
