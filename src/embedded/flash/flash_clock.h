#pragma once

#include <QObject>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

// A pending timer of a FlashClock; destroying it cancels the timer. Destroy it on the
// thread that started it.
class FlashClockTimer {
public:
    virtual ~FlashClockTimer();
};

// The time source of a flash run. Every wait of a protocol (reset pulses, time-outs,
// settle delays) goes through it, so tests can run a flash on a virtual clock and never
// sleep.
class FlashClock {
public:
    virtual ~FlashClock();

    // Monotonic time since an arbitrary start.
    virtual std::chrono::milliseconds now() const = 0;
    // Calls action once, on the calling thread's event loop, after delay has passed;
    // never when the handle was destroyed first.
    virtual std::unique_ptr<FlashClockTimer> startTimer(std::chrono::milliseconds delay,
                                                        std::function<void()> action) = 0;

    QCoro::Task<> sleep(std::chrono::milliseconds delay);
};

// Real time, with precise timers on the calling thread's event loop.
std::shared_ptr<FlashClock> systemFlashClock();

// A wake-up one protocol step waits on with a time-out, fired by the input handler when
// something arrived. A wake() with nobody waiting is kept for the next wait.
class FlashWakeup : public QObject {
    Q_OBJECT
public:
    void wake();
    // True when woken, false when timeout passed first.
    QCoro::Task<bool> wait(FlashClock &clock, std::chrono::milliseconds timeout);

Q_SIGNALS:
    void woken();

private:
    bool pending_ = false;
};
