#pragma once

#include "support/task_outcome.h"

#include <optional>

// Runs a value-giving task to its end and keeps the value or the failure's message.
template<typename T>
struct ValueOutcome {
    std::optional<T> value;
    TaskOutcome outcome;
};

template<typename T>
ValueOutcome<T> runValueTask(QCoro::Task<T> task)
{
    auto value = std::make_shared<std::optional<T>>();
    auto wrapper = [](QCoro::Task<T> inner, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<> {
        *out = co_await std::move(inner);
    };
    ValueOutcome<T> result;
    result.outcome = runTask(wrapper(std::move(task), value));
    result.value = *value;
    return result;
}
