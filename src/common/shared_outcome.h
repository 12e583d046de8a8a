#pragma once

#include "common/signal_await.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

// The outcome of one operation that several callers await. A QCoro task can be awaited
// only once, so the outcome is kept here and every waiter is woken by `settled`.
class SharedOutcomeSignal : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void settled();
};

template<typename T>
class SharedOutcome {
public:
    bool isSettled() const { return settled_; }

    void succeed(T value)
    {
        if (settled_)
            return;
        value_ = std::move(value);
        settle();
    }
    void fail(std::exception_ptr failure)
    {
        if (settled_)
            return;
        failure_ = std::move(failure);
        settle();
    }

    // Completes once the outcome is known; rethrows its failure.
    static QCoro::Task<T> wait(std::shared_ptr<SharedOutcome> outcome)
    {
        if (!outcome->settled_)
            co_await nextSignal(&outcome->signal_, &SharedOutcomeSignal::settled);
        if (outcome->failure_)
            std::rethrow_exception(outcome->failure_);
        co_return T(*outcome->value_);
    }

private:
    void settle()
    {
        settled_ = true;
        Q_EMIT signal_.settled();
    }

    SharedOutcomeSignal signal_;
    bool settled_ = false;
    std::optional<T> value_;
    std::exception_ptr failure_;
};

struct NoValue {};
