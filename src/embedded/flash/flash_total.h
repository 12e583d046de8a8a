#pragma once

#include "embedded/flash/flash_progress_stream.h"

#include <atomic>
#include <memory>

// The total a flash's events carry when the engine learns it only while running: an
// engine that decodes Intel HEX or pads blocks writes a different number of bytes than
// the job's segments hold. Set by the run's body (its worker thread), read where the
// events arrive.
class FlashTotal {
public:
    explicit FlashTotal(qint64 initial) : value_(initial) {}
    void set(qint64 value) { value_ = value; }
    qint64 get() const { return value_; }

private:
    std::atomic<qint64> value_;
};

// The run's stream with every event's total replaced by total's value at that moment (a
// completed event's bytes done too). Listening, pausing and cancelling pass through.
std::unique_ptr<FlashProgressStream> withFlashTotal(std::unique_ptr<FlashProgressStream> run,
                                                    std::shared_ptr<FlashTotal> total);
