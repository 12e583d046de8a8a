#pragma once

#include "device_tools/serial/serial_connection.h"
#include "embedded/flash/flash_clock.h"
#include "embedded/flash/flash_failure.h"
#include "embedded/flash/serial_reply_queue.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

// A failure of the AVR flash; the message is a complete user-facing sentence.
class AvrFlashException : public EmbeddedFlashException {
public:
    using EmbeddedFlashException::EmbeddedFlashException;
    QString className() const override;
};

// One flash's conversation with an STK500v1 bootloader (optiboot, ATmegaBOOT) over an
// open port. Commands go strictly one after another.
class AvrSession {
public:
    static inline const QString timeoutText = QStringLiteral("AVR bootloader did not answer");

    struct Limits {
        std::chrono::milliseconds commandTimeout{2000};
        std::chrono::milliseconds programPageLimit{5000};
        // drainUntilQuiet ends once the line is silent this long ...
        std::chrono::milliseconds quietGap{60};
        // ... or, for a board that keeps talking, after this long or this many bytes.
        std::chrono::milliseconds drainLimit{1000};
        qsizetype drainByteLimit = 4096;
    };

    AvrSession(std::shared_ptr<SerialConnection> connection, FlashClock &clock, Limits limits);

    // GET_SYNC with the given reply time-out, the queue emptied first.
    QCoro::Task<> sync(std::chrono::milliseconds timeout);
    // Throws away what the board still sends; bounded in time and bytes.
    QCoro::Task<> drainUntilQuiet();
    QCoro::Task<QByteArray> readSignature();
    QCoro::Task<> enterProgrammingMode();
    QCoro::Task<> loadAddress(quint32 byteAddress);
    QCoro::Task<> programPage(QByteArray page);
    QCoro::Task<QByteArray> readPage(int length);
    QCoro::Task<> leaveProgrammingMode();
    void dispose();

private:
    // deadline (a time on the clock) bounds the whole exchange ("写入页超时。" when it passes); each read also
    // has its own time-out.
    QCoro::Task<QByteArray> command(QByteArray frame, int payloadLength, std::chrono::milliseconds timeout,
                                    std::optional<std::chrono::milliseconds> deadline = std::nullopt);
    QCoro::Task<QByteArray> read(int count, std::chrono::milliseconds timeout,
                                 std::optional<std::chrono::milliseconds> deadline);

    std::shared_ptr<SerialConnection> connection_;
    FlashClock &clock_;
    Limits limits_;
    SerialReplyQueue replies_;
};
