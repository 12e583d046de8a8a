#include "common/worker_thread_registry.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <set>

namespace {

QMutex runningThreadsMutex;
std::set<QThread *> runningThreads;

void stopAndWaitForRunningThreads()
{
    std::set<QThread *> running;
    {
        QMutexLocker lock(&runningThreadsMutex);
        running = runningThreads;
    }
    for (QThread *thread : running)
        thread->requestInterruption();
    // Nothing deletes a finished thread here: that is a posted event, and no events run now.
    for (QThread *thread : running)
        thread->wait(5000);
}

} // namespace

void trackWorkerThread(QThread *thread)
{
    static bool waitsAtExit = false;
    if (!waitsAtExit && QCoreApplication::instance()) {
        qAddPostRoutine(stopAndWaitForRunningThreads);
        waitsAtExit = true;
    }
    {
        QMutexLocker lock(&runningThreadsMutex);
        runningThreads.insert(thread);
    }
    QObject::connect(
        thread, &QThread::finished, thread,
        [thread] {
            QMutexLocker lock(&runningThreadsMutex);
            runningThreads.erase(thread);
        },
        Qt::DirectConnection);
}
