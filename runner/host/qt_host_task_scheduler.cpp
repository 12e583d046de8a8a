#include "host/qt_host_task_scheduler.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <QTimer>

QtHostTaskScheduler::QtHostTaskScheduler(QObject *parent) : QObject(parent) {}

QtHostTaskScheduler::~QtHostTaskScheduler() = default;

HostTaskScheduler::TimerId QtHostTaskScheduler::scheduleAfter(std::chrono::milliseconds delay,
                                                              std::function<void()> work)
{
    const TimerId id = nextTimer_++;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, [this, id, work = std::move(work)] {
        QTimer *fired = timers_.take(id);
        if (!fired)
            return;
        fired->deleteLater();
        work();
    });
    timers_.insert(id, timer);
    timer->start(delay);
    return id;
}

void QtHostTaskScheduler::cancel(TimerId timer)
{
    if (QTimer *pending = timers_.take(timer)) {
        pending->stop();
        pending->deleteLater();
    }
}

void QtHostTaskScheduler::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void QtHostTaskScheduler::runInBackground(BlockingWork work, BlockingDone done)
{
    const quint64 id = nextBackground_++;
    backgroundDone_.insert(id, std::move(done));
    std::weak_ptr<bool> alive = alive_;
    QObject *mainThreadTarget = QCoreApplication::instance();
    QThreadPool::globalInstance()->start([this, id, work = std::move(work), alive, mainThreadTarget] {
        QVariant result = work();
        // Handed to the application object, which outlives every scheduler; the result
        // is delivered only while this scheduler still exists (checked on its thread).
        QMetaObject::invokeMethod(
            mainThreadTarget,
            [this, id, alive, result = std::move(result)] {
                if (!alive.lock())
                    return;
                if (BlockingDone done = backgroundDone_.take(id))
                    done(result);
            },
            Qt::QueuedConnection);
    });
}
