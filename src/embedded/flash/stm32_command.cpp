#include "embedded/flash/stm32_command.h"

#include <stdexcept>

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
    if (remainder == 0)
        return bytes;
    return bytes + QByteArray(4 - remainder, char(0xFF));
}

QByteArray buildStm32Command(quint8 code)
{
    QByteArray frame;
    frame.append(char(code));
    frame.append(char(code ^ 0xFF));
    return frame;
}

QByteArray buildStm32Address(quint32 address)
{
    QByteArray frame;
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
        throw std::invalid_argument("STM32 write block must be 1..256 bytes");
    QByteArray frame;
    frame.reserve(data.size() + 2);
    frame.append(char(data.size() - 1));
    frame.append(data);
    // The frame holds at least N-1 and one datum, so this is the plain XOR.
    frame.append(char(stm32Checksum(frame)));
    return frame;
}

QByteArray buildStm32MassErase() { return QByteArray("\xFF\xFF\x00", 3); }

QByteArray buildStm32StandardMassErase() { return QByteArray("\xFF\x00", 2); }
