#pragma once

#include "common/shared_outcome.h"
#include "hub/hub_clock.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace time_limited_detail {

template<typename T>
using Outcome = SharedOutcome<std::optional<T>>;

template<typename T>
QCoro::Task<> answer(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> target)
{
    try {
        T value = co_await std::move(task);
        target->succeed(std::optional<T>(std::move(value)));
    } catch (...) {
        target->succeed(std::nullopt);
    }
}

template<typename T>
QCoro::Task<> expire(std::chrono::milliseconds after, std::shared_ptr<HubClock> clock,
                     std::shared_ptr<Outcome<T>> target)
{
    auto pausing = clock->sleep(after);
    co_await pausing;
    target->succeed(std::nullopt);
}

} // namespace time_limited_detail

// The answer of an operation, or none when it has not answered within the limit or
// has failed. The operation is not cancelled: it runs on and its late answer is dropped.
template<typename T>
QCoro::Task<std::optional<T>> withinTimeLimit(QCoro::Task<T> operation, std::chrono::milliseconds limit,
                                              std::shared_ptr<HubClock> clock)
{
    using namespace time_limited_detail;
    auto outcome = std::make_shared<Outcome<T>>();
    answer<T>(std::move(operation), outcome);
    if (!outcome->isSettled())
        expire<T>(limit, std::move(clock), outcome);
    auto waiting = Outcome<T>::wait(outcome);
    co_return co_await waiting;
}
