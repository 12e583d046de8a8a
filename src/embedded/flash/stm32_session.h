#pragma once

#include "device_tools/serial/serial_connection.h"
#include "embedded/flash/flash_clock.h"
#include "embedded/flash/flash_failure.h"
#include "embedded/flash/serial_reply_queue.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

// A failure of the STM32 bootloader protocol; the message is a complete user-facing sentence.
class Stm32FlashException : public EmbeddedFlashException {
public:
    using EmbeddedFlashException::EmbeddedFlashException;
    QString className() const override;
};

// What Get tells about the bootloader.
struct Stm32BootloaderInfo {
    quint8 version = 0;
    QSet<quint8> commands;

    // 0x31 gives "3.1".
    QString versionLabel() const;
};

// One flash's conversation with the STM32 system bootloader over an open port. Requests
// go strictly one after another; replies come from the port's input queue.
class Stm32Session {
public:
    static inline const QString timeoutText = QStringLiteral("STM32 bootloader did not answer");

    Stm32Session(std::shared_ptr<SerialConnection> connection, FlashClock &clock, std::chrono::milliseconds replyTimeout);

    // One 0x7F; ACK or NACK both mean synchronised.
    QCoro::Task<> sync(std::chrono::milliseconds timeout);
    QCoro::Task<Stm32BootloaderInfo> readBootloaderInfo();
    QCoro::Task<quint32> readChipId();
    QCoro::Task<> massErase(QSet<quint8> commands);
    QCoro::Task<> writeMemory(quint32 address, QByteArray bytes);
    // A missing ACK after the address within goTimeout counts as success (the chip jumped).
    QCoro::Task<> go(std::chrono::milliseconds goTimeout);
    void dispose();

private:
    QCoro::Task<> writeAll(QByteArray bytes, QString label);
    QCoro::Task<quint8> readByte(std::chrono::milliseconds timeout);
    QCoro::Task<> expectAck(std::chrono::milliseconds timeout, QString label, bool mayBeWriteProtected = false);
    QCoro::Task<> command(quint8 code, QString label);

    std::shared_ptr<SerialConnection> connection_;
    std::chrono::milliseconds replyTimeout_;
    SerialReplyQueue replies_;
};
