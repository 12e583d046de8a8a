/*
 * Builds the byte frames of the STM32 bootloader protocol, each ending in a check byte that is
 * either an XOR or a complement.
 */
#include "embedded/flash/stm32_command.h"

#include "embedded/flash/flash_failure.h"

quint8 stm32Checksum(const QByteArray &bytes)
{
    if (bytes.size() == 1)
        return quint8(bytes[0]) ^ 0xFF;
    quint8 sum = 0;
    for (const char byte : bytes)
        sum ^= quint8(byte);
    return sum;
}

QByteArray padStm32Block(const QByteArray &bytes)
{
    const qsizetype remainder = bytes.size() % 4;
    // Without this return a full block would gain four bytes; 6 bytes gain two.
    if (remainder == 0)
        return bytes;
    return bytes + QByteArray(4 - remainder, char(0xFF));
}

QByteArray buildStm32Command(quint8 code)
{
    QByteArray frame;
    frame.append(char(code));
    // Write Memory, 0x31, goes out as 31 CE.
    frame.append(char(code ^ 0xFF));
    return frame;
}

QByteArray buildStm32Address(quint32 address)
{
    QByteArray frame;
    // 0x08000100 becomes 08 00 01 00 and the checksum 09.
    frame.append(char(address >> 24));
    frame.append(char(address >> 16));
    frame.append(char(address >> 8));
    frame.append(char(address));
    frame.append(char(stm32Checksum(frame)));
    return frame;
}

QByteArray buildStm32WriteBlock(const QByteArray &data)
{
    if (data.isEmpty() || data.size() > Stm32Bootloader::maxWriteBlock)
        throw EmbeddedFlashException(QStringLiteral("STM32 写入块的长度必须在 1 到 256 字节之间。"));
    QByteArray frame;
    frame.reserve(data.size() + 2);
    // Sending N-1 lets the largest block, 256, fit in one byte as 0xFF.
    frame.append(char(data.size() - 1));
    frame.append(data);
    // The frame holds at least N-1 and one datum, so this is the plain XOR.
    frame.append(char(stm32Checksum(frame)));
    return frame;
}

// The explicit length keeps the final zero byte, which would otherwise end the string.
QByteArray buildStm32MassErase() { return QByteArray("\xFF\xFF\x00", 3); }

QByteArray buildStm32StandardMassErase() { return QByteArray("\xFF\x00", 2); }
