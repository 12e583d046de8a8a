#pragma once

#include <QDateTime>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

// The hub's source of time: the current instant for "上次连接" texts and the pauses of
// its retries and probe passes. Tests replace it with a clock they move themselves.
class HubClock {
public:
    virtual ~HubClock() = default;
    virtual QDateTime now() const = 0;
    virtual QCoro::Task<> sleep(std::chrono::milliseconds duration) = 0;

    // The wall clock and the event loop's timers.
    static std::shared_ptr<HubClock> system();
};
