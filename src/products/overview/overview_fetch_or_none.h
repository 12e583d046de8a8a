#pragma once

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <utility>

// A robot family's system facts, or none when they cannot be read: the overview says so in
// its own words, so the reason is not needed.
template <typename Service>
auto overviewFetchOrNone(std::shared_ptr<Service> system)
    -> QCoro::Task<std::optional<typename decltype(std::declval<Service &>().fetch())::value_type>>
{
    try {
        auto fetching = system->fetch();
        co_return co_await fetching;
    } catch (...) {
    }
    co_return std::nullopt;
}
