#pragma once

#include "bench_ui_frame_times.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

// The UI thread's pulse: a 1 ms timer on the event loop. While measuring, the longest
// gap between two ticks is the longest the thread was kept from its events; the thread's
// own CPU time in that gap tells work on it from waiting (a lock, a machine too busy to
// run it).
class UiThreadPulse {
public:
    UiThreadPulse()
    {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            const double cpu = bench_ui_frame_times::threadCpuMs();
            if (measuring_) {
                if ((now - lastTick_) / 1e6 > longestGapMs_) {
                    longestGapMs_ = (now - lastTick_) / 1e6;
                    longestGapCpuMs_ = cpu - lastTickCpuMs_;
                }
                busiestGapCpuMs_ = std::max(busiestGapCpuMs_, cpu - lastTickCpuMs_);
            }
            lastTick_ = now;
            lastTickCpuMs_ = cpu;
        });
        clock_.start();
        timer_.start();
    }

    void startMeasuring()
    {
        lastTick_ = clock_.nsecsElapsed();
        lastTickCpuMs_ = bench_ui_frame_times::threadCpuMs();
        measuring_ = true;
    }
    void stopMeasuring() { measuring_ = false; }
    double longestGapMs() const { return longestGapMs_; }
    // The UI thread's CPU time within the longest gap.
    double longestGapCpuMs() const { return longestGapCpuMs_; }
    // The most CPU time the UI thread spent between two ticks: the application's own
    // share of its worst frame, without the waits for the renderer or the processor.
    double busiestGapCpuMs() const { return busiestGapCpuMs_; }

private:
    QElapsedTimer clock_;
    QTimer timer_;
    double longestGapMs_ = 0;
    double longestGapCpuMs_ = 0;
    double busiestGapCpuMs_ = 0;
    bool measuring_ = false;
    qint64 lastTick_ = 0;
    double lastTickCpuMs_ = 0;
};
