/*
 * Supplies the real-time clock of a flash run and the wake-up that protocol steps wait on. A wait
 * ends by wake() or by a clock timer, both of which emit the same signal, and a flag tells them
 * apart. Sleeping is such a wait with nobody to wake it.
 */
#include "embedded/flash/flash_clock.h"

#include "common/signal_await.h"

#include <QElapsedTimer>
#include <QTimer>

FlashClockTimer::~FlashClockTimer() = default;
FlashClock::~FlashClock() = default;

QCoro::Task<> FlashClock::sleep(std::chrono::milliseconds delay)
{
    FlashWakeup wakeup;
    auto waiting = wakeup.wait(*this, delay);
    co_await waiting;
}

namespace {

class SystemFlashClockTimer : public FlashClockTimer {
public:
    SystemFlashClockTimer(std::chrono::milliseconds delay, std::function<void()> action) : timer_(new QTimer)
    {
        timer_->setSingleShot(true);
        timer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer_, &QTimer::timeout, timer_, std::move(action));
        timer_->start(delay);
    }

    // The handle is often dropped from inside the timer's own timeout (the woken step
    // resumes there), so the QTimer goes later rather than under its own emission.
    ~SystemFlashClockTimer() override
    {
        timer_->stop();
        QObject::disconnect(timer_, nullptr, nullptr, nullptr);
        timer_->deleteLater();
    }

private:
    QTimer *timer_;
};

class SystemFlashClock : public FlashClock {
public:
    SystemFlashClock() { started_.start(); }

    std::chrono::milliseconds now() const override { return std::chrono::milliseconds(started_.elapsed()); }

    std::unique_ptr<FlashClockTimer> startTimer(std::chrono::milliseconds delay, std::function<void()> action) override
    {
        return std::make_unique<SystemFlashClockTimer>(delay, std::move(action));
    }

private:
    QElapsedTimer started_;
};

} // namespace

std::shared_ptr<FlashClock> systemFlashClock()
{
    // One clock serves all callers, so its now() counts from the first call of this function.
    static const std::shared_ptr<FlashClock> clock = std::make_shared<SystemFlashClock>();
    return clock;
}

void FlashWakeup::wake()
{
    pending_ = true;
    Q_EMIT woken();
}

// Several wake() calls before a wait collapse into one, so a woken caller should take everything
// that has arrived, not one item.
QCoro::Task<bool> FlashWakeup::wait(FlashClock &clock, std::chrono::milliseconds timeout)
{
    if (std::exchange(pending_, false))
        co_return true;
    bool timedOut = false;
    std::unique_ptr<FlashClockTimer> timer = clock.startTimer(timeout, [this, &timedOut] {
        timedOut = true;
        Q_EMIT woken();
    });
    co_await nextSignal(this, &FlashWakeup::woken);
    // The timer's action refers to locals of this coroutine, so it is cancelled before they go.
    timer.reset();
    // wake() also set the flag for the signal just received; left set, it would end the next wait
    // at once.
    pending_ = false;
    co_return !timedOut;
}
