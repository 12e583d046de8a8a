#pragma once

#include "embedded/flash/flash_clock.h"

#include <QMutex>
#include <QPointer>

#include <atomic>
#include <memory>
#include <vector>

class QAbstractEventDispatcher;
class QThread;

// Virtual time for flash runs in tests: a timer fires as soon as the thread that started
// it has nothing else to do (its event loop is about to block), and the clock jumps to
// the timer's deadline. A protocol's waits and time-outs thus take no real time, while
// every answer already on its way (posted to the loop) still arrives first.
//
// Needs Qt's plain Unix event dispatcher on the worker threads (the glib one reports
// "about to block" on every pass); constructing the clock sets QT_NO_GLIB for threads
// started afterwards.
class VirtualFlashClock : public FlashClock, public std::enable_shared_from_this<VirtualFlashClock> {
public:
    static std::shared_ptr<VirtualFlashClock> create();

    std::chrono::milliseconds now() const override;
    std::unique_ptr<FlashClockTimer> startTimer(std::chrono::milliseconds delay, std::function<void()> action) override;

    // Moves the clock on without firing anything (a test's own passage of time).
    void advance(std::chrono::milliseconds by);

private:
    VirtualFlashClock();

    struct Entry {
        quint64 id;
        std::chrono::milliseconds deadline;
        QThread *thread;
        std::function<void()> action;
        std::shared_ptr<std::atomic_bool> alive;
    };

    void hookThread(QAbstractEventDispatcher *dispatcher);
    void fireNextOf(QThread *thread, QAbstractEventDispatcher *dispatcher);
    void cancel(quint64 id);

    mutable QMutex mutex_;
    std::chrono::milliseconds now_{0};
    quint64 nextId_ = 1;
    std::vector<Entry> timers_;
    std::vector<QPointer<QAbstractEventDispatcher>> hooked_;

    friend class VirtualFlashClockTimer;
};
