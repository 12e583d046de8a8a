#pragma once

#include "support/coro_test_support.h"

#include "common/orvex_exception.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>

// How a task ended, recorded by a wrapper that never throws (QCoro::waitFor hangs on
// a failing task), so a test can start several tasks and inspect each one.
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

// Starts task (it runs up to its first suspension at once) and returns its outcome.
inline std::shared_ptr<TaskOutcome> startTask(QCoro::Task<> task)
{
    auto outcome = std::make_shared<TaskOutcome>();
    test_detail::record(std::move(task), outcome);
    return outcome;
}

// Starts task and runs the event loop until it has ended.
inline TaskOutcome runTask(QCoro::Task<> task)
{
    auto outcome = startTask(std::move(task));
    spinUntil([&] { return outcome->finished; });
    return *outcome;
}
