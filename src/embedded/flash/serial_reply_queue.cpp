/*
 * Buffers received bytes and lets one coroutine at a time take a fixed count from the front. The
 * input handlers store a chunk or an error and then wake the reader, which checks everything again
 * after each wake.
 */
#include "embedded/flash/serial_reply_queue.h"

#include "embedded/flash/flash_failure.h"

SerialReplyQueue::SerialReplyQueue(SerialInputStream *input, FlashClock &clock, QString timeoutText,
                                   bool keepInputError)
    : clock_(clock), timeoutText_(std::move(timeoutText)), keepInputError_(keepInputError),
      input_(
          input, &wakeup_,
          [this](const QByteArray &chunk) {
              bytes_ += chunk;
              wakeup_.wake();
          },
          [this](const QString &message) {
              if (keepInputError_ && !keptError_)
                  keptError_ = message;
              if (waiting_)
                  waiterError_ = message;
              wakeup_.wake();
          })
{
}

void SerialReplyQueue::dispose() { input_.stop(); }

QCoro::Task<QByteArray> SerialReplyQueue::read(int count, std::chrono::milliseconds timeout)
{
    const auto deadline = clock_.now() + timeout;
    // Bytes that arrived before the failure can still be read; the kept error counts only when
    // they fall short.
    if (bytes_.size() < count && keptError_)
        throw SerialConnectionException(*keptError_);
    waiting_ = true;
    waiterError_.reset();
    while (bytes_.size() < count) {
        if (waiterError_) {
            waiting_ = false;
            throw SerialConnectionException(*std::exchange(waiterError_, std::nullopt));
        }
        // Recomputed after each wake, so a trickle of chunks cannot extend the timeout: of 5000
        // ms, a chunk at 3000 leaves 2000.
        const auto left = deadline - clock_.now();
        if (left <= std::chrono::milliseconds(0)) {
            waiting_ = false;
            throw FlashTimeoutError(timeoutText_);
        }
        auto waiting = wakeup_.wait(clock_, left);
        co_await waiting;
    }
    waiting_ = false;
    // Surplus bytes stay for the next read.
    QByteArray head = bytes_.left(count);
    bytes_.remove(0, count);
    co_return head;
}
