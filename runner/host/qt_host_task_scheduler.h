#pragma once

#include "host/host_task_scheduler.h"

#include <QHash>
#include <QObject>

#include <memory>

class QTimer;

// Timers are single-shot QTimers, queued calls go through the event loop of the thread
// that made the scheduler (the main thread), blocking work through the global pool.
class QtHostTaskScheduler : public QObject, public HostTaskScheduler {
    Q_OBJECT
public:
    explicit QtHostTaskScheduler(QObject *parent = nullptr);
    ~QtHostTaskScheduler() override;

    TimerId scheduleAfter(std::chrono::milliseconds delay, std::function<void()> work) override;
    void cancel(TimerId timer) override;
    void post(std::function<void()> work) override;
    void runInBackground(BlockingWork work, BlockingDone done) override;

private:
    QHash<TimerId, QTimer *> timers_;
    TimerId nextTimer_ = 1;
    QHash<quint64, BlockingDone> backgroundDone_;
    quint64 nextBackground_ = 1;
    // Cleared on destruction, so work finishing on a worker afterwards is dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
