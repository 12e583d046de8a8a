#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

// Frames of the STM32 USART system bootloader (ST AN3155), as bytes on the wire.
namespace Stm32Bootloader {
constexpr quint8 syncByte = 0x7F;
constexpr quint8 ack = 0x79;
constexpr quint8 nack = 0x1F;

constexpr quint8 getCommand = 0x00;
constexpr quint8 getIdCommand = 0x02;
constexpr quint8 goCommand = 0x21;
constexpr quint8 writeMemoryCommand = 0x31;
constexpr quint8 eraseCommand = 0x43;
constexpr quint8 extendedEraseCommand = 0x44;

constexpr quint32 flashStart = 0x08000000;
constexpr int maxWriteBlock = 256;
} // namespace Stm32Bootloader

// XOR of the bytes; a single byte's checksum is its complement.
quint8 stm32Checksum(const QByteArray &bytes);
// An image to place at an absolute flash address.
struct Stm32Image {
    quint32 address = 0;
    QByteArray bytes;
};

// One run of Write Memory commands: an address and a length the bootloader accepts, both
// multiples of 4.
struct Stm32WriteBlock {
    quint32 address = 0;
    QByteArray bytes;

    bool operator==(const Stm32WriteBlock &) const = default;
};

// The blocks to write for the images: each start is moved down and each end up to a
// 4-byte boundary, the added bytes 0xFF; images that come to share a word are joined
// into one block so no word is written twice. Ascending by address.
QList<Stm32WriteBlock> alignStm32WriteBlocks(const QList<Stm32Image> &images);

// code, code XOR 0xFF
QByteArray buildStm32Command(quint8 code);
// the address big-endian, then the XOR of its four bytes
QByteArray buildStm32Address(quint32 address);
// N-1, the N bytes, then their checksum; N outside 1..256 throws std::invalid_argument
QByteArray buildStm32WriteBlock(const QByteArray &data);
// Extended Erase of the whole flash: special code 0xFFFF and its checksum.
QByteArray buildStm32MassErase();
// Erase (0x43) of the whole flash: 0xFF and its checksum.
QByteArray buildStm32StandardMassErase();
