#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>

// co_await nextMainQueueTurn() resumes in a call queued on the main thread's event
// loop, so whatever follows runs after the current call (a channel's delivery) returns.
class MainQueueTurn {
public:
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

inline MainQueueTurn nextMainQueueTurn() { return {}; }
