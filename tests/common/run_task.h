#pragma once

#include "common/orvex_exception.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

// How a task ended, recorded by a wrapper that never throws (QCoro::waitFor would
// hang on a failing task) so tests can start several tasks and inspect each.
struct TaskOutcome {
    bool finished = false;
    bool failed = false;
    QString message; // OrvexException::message() or what() of the failure
};

namespace test_detail {
inline QCoro::Task<> record(QCoro::Task<> task, std::shared_ptr<TaskOutcome> outcome)
{
    try {
        co_await std::move(task);
    } catch (const OrvexException &error) {
        outcome->failed = true;
        outcome->message = error.message();
    } catch (const std::exception &error) {
        outcome->failed = true;
        outcome->message = QString::fromUtf8(error.what());
    } catch (...) {
        outcome->failed = true;
    }
    outcome->finished = true;
}
} // namespace test_detail

// Starts task (it runs until its first suspension at once) and returns its outcome.
inline std::shared_ptr<TaskOutcome> startTask(QCoro::Task<> task)
{
    auto outcome = std::make_shared<TaskOutcome>();
    test_detail::record(std::move(task), outcome);
    return outcome;
}

// Runs the event loop until done() holds; false if it still does not after a
// generous guard time, which only stops a broken test from hanging.
inline bool spinUntil(const std::function<bool()> &done, std::chrono::milliseconds guard = std::chrono::seconds(30))
{
    const QDeadlineTimer deadline(guard);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    poll.start();
    if (!done())
        loop.exec();
    return done();
}

// Starts task and runs the event loop until it has ended.
inline TaskOutcome runTask(QCoro::Task<> task)
{
    auto outcome = startTask(std::move(task));
    spinUntil([&] { return outcome->finished; });
    return *outcome;
}
