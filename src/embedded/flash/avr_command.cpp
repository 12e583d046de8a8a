/*
 * Builds the byte frames the AVR session sends to the bootloader, each closed by the same end
 * marker. Nothing is sent or read here.
 */
#include "embedded/flash/avr_command.h"

#include "embedded/flash/flash_failure.h"

QByteArray buildAvrCommand(QByteArray bytes)
{
    bytes.append(char(AvrStk::crcEop));
    return bytes;
}

QByteArray buildAvrLoadAddress(quint32 byteAddress)
{
    // Flash is addressed in 16-bit words, so byte address 0x0180 becomes word 0x00C0 and the frame
    // is 55 C0 00 20.
    const quint32 word = byteAddress >> 1;
    QByteArray frame;
    frame.append(char(AvrStk::loadAddress));
    frame.append(char(word & 0xFF));
    frame.append(char((word >> 8) & 0xFF));
    return buildAvrCommand(frame);
}

namespace {
// Unlike the load address, the length goes high byte first: 128 is sent as 00 80 and 256 as 01 00.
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
        throw EmbeddedFlashException(QStringLiteral("AVR 页的长度必须在 1 到 256 字节之间。"));
    return buildAvrCommand(pageHeader(AvrStk::progPage, int(data.size())) + data);
}

QByteArray buildAvrReadPage(int length) { return buildAvrCommand(pageHeader(AvrStk::readPage, length)); }
