#pragma once

#include <QVariant>
#include <QtGlobal>

#include <chrono>
#include <functional>

// Where the host's channel logic runs its work: timers and queued calls on the main
// thread, and blocking work on a worker. QtHostTaskScheduler is the real one; tests
// drive a manual clock through the same interface.
class HostTaskScheduler {
public:
    using TimerId = quint64;
    using BlockingWork = std::function<QVariant()>;
    using BlockingDone = std::function<void(const QVariant &result)>;

    virtual ~HostTaskScheduler() = default;

    // Runs work on the main thread once delay has passed, unless cancelled first.
    virtual TimerId scheduleAfter(std::chrono::milliseconds delay, std::function<void()> work) = 0;
    // Cancelling a timer that has run or was cancelled already does nothing.
    virtual void cancel(TimerId timer) = 0;
    // Runs work on the main thread later, never inside the calling function.
    virtual void post(std::function<void()> work) = 0;
    // Runs work on a worker thread, then done with its result on the main thread. Only
    // work crosses to the worker; done stays with the main thread.
    virtual void runInBackground(BlockingWork work, BlockingDone done) = 0;
};
