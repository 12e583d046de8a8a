#pragma once

#include "hub/hub_clock.h"
#include "support/coro_test_support.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimeZone>

#include <algorithm>
#include <memory>
#include <vector>

// A clock the test moves: sleeps wait for virtual time, which jumps to the earliest
// pending deadline whenever the event loop has nothing left to do.
class FakeHubClock : public HubClock {
public:
    explicit FakeHubClock(QDateTime start = QDateTime(QDate(2025, 3, 1), QTime(12, 0), QTimeZone::utc()))
        : start_(std::move(start))
    {
    }

    QDateTime now() const override { return start_.addMSecs(elapsedMs_); }

    QCoro::Task<> sleep(std::chrono::milliseconds duration) override
    {
        sleeps_.push_back(duration.count());
        auto gate = std::make_shared<TestGate>();
        waiters_.push_back(Waiter{elapsedMs_ + std::max<qint64>(0, duration.count()), sequence_++, gate});
        co_await gate->wait();
    }

    qint64 elapsedMs() const { return elapsedMs_; }
    const std::vector<qint64> &sleeps() const { return sleeps_; }
    void advance(qint64 ms) { elapsedMs_ += ms; }

    // Runs the event loop until predicate holds, moving virtual time on when idle.
    // Real time only bounds a hung test (events from real peers still arrive).
    template<typename Predicate>
    bool runUntil(Predicate predicate, qint64 virtualLimitMs = 3'600'000, int realLimitMs = 20000)
    {
        QElapsedTimer real;
        real.start();
        auto *dispatcher = QThread::currentThread()->eventDispatcher();
        while (!predicate()) {
            for (int i = 0; i < 10000 && dispatcher->processEvents(QEventLoop::AllEvents); ++i) {
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (predicate())
                break;
            if (waiters_.empty() || elapsedMs_ > virtualLimitMs) {
                if (real.elapsed() > realLimitMs)
                    return false;
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                continue;
            }
            fireEarliest();
        }
        return true;
    }

    // Lets pending work settle and every sleep that can end end.
    void settle(qint64 virtualLimitMs = 3'600'000)
    {
        runUntil([this] { return waiters_.empty(); }, virtualLimitMs, 2000);
    }

private:
    struct Waiter {
        qint64 deadline;
        quint64 sequence;
        std::shared_ptr<TestGate> gate;
    };

    void fireEarliest()
    {
        auto earliest = std::min_element(waiters_.begin(), waiters_.end(), [](const Waiter &a, const Waiter &b) {
            return a.deadline != b.deadline ? a.deadline < b.deadline : a.sequence < b.sequence;
        });
        Waiter waiter = *earliest;
        waiters_.erase(earliest);
        elapsedMs_ = std::max(elapsedMs_, waiter.deadline);
        waiter.gate->open();
    }

    QDateTime start_;
    qint64 elapsedMs_ = 0;
    quint64 sequence_ = 0;
    std::vector<qint64> sleeps_;
    std::vector<Waiter> waiters_;
};
