#pragma once

#include "common/signal_await.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <qcoro/qcorotask.h>

// A gate a fake service can wait on, so tests decide when a pending call finishes.
class TestGate : public QObject {
    Q_OBJECT
public:
    QCoro::Task<> wait()
    {
        if (open_)
            co_return;
        co_await nextSignal(this, &TestGate::opened);
    }
    void open()
    {
        open_ = true;
        Q_EMIT opened();
    }

Q_SIGNALS:
    void opened();

private:
    bool open_ = false;
};

// Spins the event loop until predicate holds or a generous limit passes; returns the
// predicate's final value. The limit only stops a hung test, it measures nothing.
// The check that ended the wait is the answer and is not made again: a state seen once
// may have moved on by a second look, and a predicate that acts (taps until a view
// shows) would act once more.
template<typename Predicate>
bool spinUntil(Predicate predicate, int limitMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    bool met = predicate();
    while (!met && timer.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        met = predicate();
    }
    return met;
}

// Like spinUntil, for predicates that cost (reading /proc tables): the event loop waits
// between checks instead of spinning, so the check itself cannot starve the peers it
// waits for.
template<typename Predicate>
bool pollUntil(Predicate predicate, int limitMs = 10000, int everyMs = 50)
{
    QElapsedTimer timer;
    timer.start();
    // As in spinUntil (a process count between two launches).
    bool met = predicate();
    while (!met && timer.elapsed() < limitMs) {
        QEventLoop wait;
        QTimer::singleShot(everyMs, &wait, &QEventLoop::quit);
        wait.exec();
        met = predicate();
    }
    return met;
}
