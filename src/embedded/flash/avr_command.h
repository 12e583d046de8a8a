#pragma once

#include <QByteArray>
#include <QtGlobal>

// Commands of the STK500 version 1 protocol (AVR061) that the Arduino bootloaders answer.
namespace AvrStk {
constexpr quint8 getSync = 0x30;
constexpr quint8 enterProgmode = 0x50;
constexpr quint8 leaveProgmode = 0x51;
constexpr quint8 loadAddress = 0x55;
constexpr quint8 progPage = 0x64;
constexpr quint8 readPage = 0x74;
constexpr quint8 readSign = 0x75;
constexpr quint8 crcEop = 0x20;
constexpr quint8 flashMemory = 0x46; // 'F'

constexpr quint8 inSync = 0x14;
constexpr quint8 ok = 0x10;
constexpr quint8 noSync = 0x15;
} // namespace AvrStk

// The bytes followed by Sync_CRC_EOP.
QByteArray buildAvrCommand(QByteArray bytes);
// LOAD_ADDRESS of a byte address: the word address, low byte first.
QByteArray buildAvrLoadAddress(quint32 byteAddress);
// PROG_PAGE of N flash bytes; N outside 1..256 throws std::invalid_argument.
QByteArray buildAvrProgramPage(const QByteArray &data);
// READ_PAGE of N flash bytes.
QByteArray buildAvrReadPage(int length);
