/*
 * Turns the end of a QProcess, or a time limit, into something a coroutine can await. A relay
 * living in the waiting coroutine's frame merges the process's signals and a timer into one done()
 * signal, after which the process state decides the answer.
 */
#include "lerobot/runner/lerobot_process_wait.h"

#include "common/signal_await.h"

#include <QPointer>
#include <QTimer>

namespace {

class ProcessEndRelay : public QObject {
    Q_OBJECT
public:
    ProcessEndRelay(QProcess *process, std::chrono::milliseconds limit)
    {
        connect(process, &QProcess::finished, this, &ProcessEndRelay::end, Qt::QueuedConnection);
        // A process that fails to start never emits finished, so this error has to end the wait
        // too.
        connect(
            process, &QProcess::errorOccurred, this,
            [this](QProcess::ProcessError error) {
                if (error == QProcess::FailedToStart)
                    end();
            },
            Qt::QueuedConnection);
        limit_.setSingleShot(true);
        connect(&limit_, &QTimer::timeout, this, &ProcessEndRelay::end);
        limit_.start(limit);
    }

Q_SIGNALS:
    void done();

private:
    void end()
    {
        limit_.stop();
        Q_EMIT done();
    }

    QTimer limit_;
};

} // namespace

QCoro::Task<bool> waitForLeRobotProcessEnd(QProcess *process, std::chrono::milliseconds limit)
{
    QPointer<QProcess> watched(process);
    // A process that is already over would emit nothing more, and the wait would last the full
    // limit.
    if (!watched || watched->state() == QProcess::NotRunning)
        co_return true;
    ProcessEndRelay relay(process, limit);
    co_await nextSignal(&relay, &ProcessEndRelay::done);
    co_return !watched || watched->state() == QProcess::NotRunning;
}

QCoro::Task<> pauseLeRobotTask(std::chrono::milliseconds pause)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(pause);
    co_await nextSignal(&timer, &QTimer::timeout);
}

#include "lerobot_process_wait.moc"
