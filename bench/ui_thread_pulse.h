#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

// The UI thread's pulse: a 1 ms timer on the event loop. While measuring, the longest
// gap between two ticks is the longest the thread was kept from its events.
class UiThreadPulse {
public:
    UiThreadPulse()
    {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            if (measuring_)
                longestGapMs_ = std::max(longestGapMs_, (now - lastTick_) / 1e6);
            lastTick_ = now;
        });
        clock_.start();
        timer_.start();
    }

    void startMeasuring()
    {
        lastTick_ = clock_.nsecsElapsed();
        measuring_ = true;
    }
    void stopMeasuring() { measuring_ = false; }
    double longestGapMs() const { return longestGapMs_; }

private:
    QElapsedTimer clock_;
    QTimer timer_;
    double longestGapMs_ = 0;
    bool measuring_ = false;
    qint64 lastTick_ = 0;
};
