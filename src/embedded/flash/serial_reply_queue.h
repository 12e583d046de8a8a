#pragma once

#include "device_tools/serial/serial_connection.h"
#include "embedded/flash/flash_clock.h"
#include "embedded/flash/serial_input_subscription.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

// The bytes a serial bootloader sent and nobody consumed yet, fed by a connection's
// input, with at most one read waiting for them. The STM32 and AVR sessions read their
// replies from here.
class SerialReplyQueue {
public:
    // keepInputError: a read failure of the input stays and fails every later read that
    // finds the queue short (otherwise it fails only a read waiting at that moment).
    // timeoutText: the FlashTimeoutError text of a read that runs out of time.
    SerialReplyQueue(SerialInputStream *input, FlashClock &clock, QString timeoutText, bool keepInputError);
    SerialReplyQueue(const SerialReplyQueue &) = delete;
    SerialReplyQueue &operator=(const SerialReplyQueue &) = delete;

    // Stops listening to the input; later reads can only time out.
    void dispose();
    void clear() { bytes_.clear(); }

    // The first count bytes, removed from the queue; fails with FlashTimeoutError when
    // they do not arrive within timeout, or with the input's SerialConnectionException.
    QCoro::Task<QByteArray> read(int count, std::chrono::milliseconds timeout);

private:
    FlashClock &clock_;
    QString timeoutText_;
    bool keepInputError_;
    FlashWakeup wakeup_;
    QByteArray bytes_;
    std::optional<QString> keptError_;
    std::optional<QString> waiterError_;
    bool waiting_ = false;
    // Last, so the handlers find every other member constructed.
    SerialInputSubscription input_;
};
