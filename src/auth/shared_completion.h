#pragma once

#include "common/signal_await.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

// Signals once that a shared asynchronous result is in.
class CompletionSignal : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void completed();
};

// One pending result that several callers await: the first starts the work, every
// caller (those that came while it ran included) receives the same value or failure.
template<typename T>
class SharedCompletion {
public:
    bool done() const { return done_; }

    void resolve(T value)
    {
        value_ = std::move(value);
        finish();
    }
    void fail(std::exception_ptr error)
    {
        error_ = std::move(error);
        finish();
    }

    // Waits for the result (at once when it is in) and returns a copy of it.
    static QCoro::Task<T> await(std::shared_ptr<SharedCompletion> self)
    {
        if (!self->done_)
            co_await nextSignal(&self->signal_, &CompletionSignal::completed);
        if (self->error_)
            std::rethrow_exception(self->error_);
        co_return T(*self->value_);
    }

private:
    void finish()
    {
        done_ = true;
        Q_EMIT signal_.completed();
    }

    CompletionSignal signal_;
    bool done_ = false;
    std::optional<T> value_;
    std::exception_ptr error_;
};
