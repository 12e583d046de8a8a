#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <coroutine>
#include <memory>

// co_await nextSignal(sender, &Sender::signal) resumes at the next emission of the
// signal (or when the sender is destroyed). Unlike awaiting a signal with a queued
// connection that captures the awaiter, a second emission that was already queued
// before the first one resumed is ignored instead of touching a finished awaiter, so
// it is safe for signals that fire often or from another thread (frame ends).
template<typename Sender, typename Signal>
class NextSignalAwaiter {
public:
    NextSignalAwaiter(Sender *sender, Signal signal) : sender_(sender), signal_(signal) {}

    bool await_ready() const noexcept { return sender_.isNull(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        auto state = std::make_shared<State>();
        state->handle = handle;
        state->emitted = QObject::connect(
            sender_.data(), signal_, sender_.data(), [state](auto &&...) { fire(state); }, Qt::AutoConnection);
        state->destroyed = QObject::connect(sender_.data(), &QObject::destroyed, [state] { fire(state); });
    }

    void await_resume() const noexcept {}

private:
    struct State {
        std::coroutine_handle<> handle;
        QMetaObject::Connection emitted;
        QMetaObject::Connection destroyed;
        bool fired = false;
    };

    static void fire(const std::shared_ptr<State> &state)
    {
        if (state->fired)
            return;
        state->fired = true;
        QObject::disconnect(state->emitted);
        QObject::disconnect(state->destroyed);
        state->handle.resume();
    }

    QPointer<Sender> sender_;
    Signal signal_;
};

template<typename Sender, typename Signal>
NextSignalAwaiter<Sender, Signal> nextSignal(Sender *sender, Signal signal)
{
    return NextSignalAwaiter<Sender, Signal>(sender, signal);
}

// co_await nextEventLoopTurn() resumes from the event loop rather than from inside the
// emission that resumed the caller, so what runs next may delete the emitter (a reply's
// network manager, say) without Qt returning into freed memory.
struct NextEventLoopTurnAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { QTimer::singleShot(0, [handle] { handle.resume(); }); }
    void await_resume() const noexcept {}
};

inline NextEventLoopTurnAwaiter nextEventLoopTurn()
{
    return {};
}
