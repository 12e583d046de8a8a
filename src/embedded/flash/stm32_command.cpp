#include "embedded/flash/stm32_command.h"

#include "embedded/flash/flash_failure.h"

#include <algorithm>

quint8 stm32Checksum(const QByteArray &bytes)
{
    if (bytes.size() == 1)
        return quint8(bytes[0]) ^ 0xFF;
    quint8 sum = 0;
    for (const char byte : bytes)
        sum ^= quint8(byte);
    return sum;
}

QList<Stm32WriteBlock> alignStm32WriteBlocks(const QList<Stm32Image> &images)
{
    QList<Stm32Image> sorted = images;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Stm32Image &a, const Stm32Image &b) { return a.address < b.address; });
    QList<Stm32WriteBlock> blocks;
    for (const Stm32Image &image : std::as_const(sorted)) {
        if (image.bytes.isEmpty())
            continue;
        const quint32 start = image.address & ~quint32(3);
        const quint64 end = (quint64(image.address) + quint64(image.bytes.size()) + 3) & ~quint64(3);
        if (blocks.isEmpty() || quint64(blocks.last().address) + quint64(blocks.last().bytes.size()) <= start)
            blocks.append(Stm32WriteBlock{start, {}});
        Stm32WriteBlock &block = blocks.last();
        const qsizetype needed = qsizetype(end - block.address);
        if (block.bytes.size() < needed)
            block.bytes.append(QByteArray(needed - block.bytes.size(), char(0xFF)));
        block.bytes.replace(qsizetype(image.address - block.address), image.bytes.size(), image.bytes);
    }
    return blocks;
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
        throw EmbeddedFlashException(QStringLiteral("STM32 写入块的长度必须在 1 到 256 字节之间。"));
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
