#pragma once

#include "support/coro_test_support.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

// Runs a task to its end on the event loop and gives its value, or rethrows its
// failure (QCoro::waitFor would hang on a failing task).
namespace await_detail {
template<typename T>
struct State {
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
};
struct Unit {};

template<typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<State<T>> state)
{
    try {
        state->value.emplace(co_await std::move(task));
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
}

inline QCoro::Task<Unit> asUnit(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return Unit{};
}
} // namespace await_detail

template<typename T>
T awaitTask(QCoro::Task<T> task, int limitMs = 30000)
{
    auto state = std::make_shared<await_detail::State<T>>();
    await_detail::drive(std::move(task), state);
    if (!spinUntil([&] { return state->done; }, limitMs))
        throw std::runtime_error("the task did not finish");
    if (state->error)
        std::rethrow_exception(state->error);
    return std::move(*state->value);
}

inline void awaitTask(QCoro::Task<> task, int limitMs = 30000)
{
    awaitTask(await_detail::asUnit(std::move(task)), limitMs);
}
