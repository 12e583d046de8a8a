/*
 * Runs a flash body on a worker thread and delivers its events to a stream on the consumer's
 * thread. Both sides hold one FlashRunShared: the consumer sets flags and wakes the worker, the
 * worker posts queued actions back. listen() starts the thread, the body reports through
 * FlashRunContext, and at its end the ports are closed before the last action ends the stream and
 * completes a waiting cancel. Both threads need a running event loop.
 */
#include "embedded/flash/flash_run.h"

#include "common/signal_await.h"
#include "common/worker_thread_registry.h"
#include "embedded/flash/flash_failure.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <vector>

class FlashRunStream;

// What the consumer's thread and the run's worker thread share. The mutex guards the two
// cross-thread pointers; the worker alone touches the connections and the writing count.
struct FlashRunShared {
    EmbeddedFlashJob job;
    FlashRunSettings settings;
    FlashRunBody body;
    std::shared_ptr<FlashClock> clock;

    QMutex mutex;
    FlashRunStream *consumer = nullptr;
    // Points at a local of runOnWorker; null before the worker has started and again once its
    // ports are closed.
    FlashWakeup *workerWake = nullptr;
    // Never goes back to false, so a cancel that comes before the worker starts is still seen.
    std::atomic_bool cancelRequested{false};
    std::atomic_bool paused{false};

    std::vector<std::shared_ptr<SerialConnection>> connections;
    // Highest byte count reported while writing; report() never goes below it.
    qint64 lastWritingDone = 0;
};

namespace {

void wakeWorker(const std::shared_ptr<FlashRunShared> &shared)
{
    // Held while posting, so the worker cannot clear the pointer and destroy the wake-up in
    // between. With no worker yet, nothing is lost: the flags are read when it runs.
    QMutexLocker lock(&shared->mutex);
    if (FlashWakeup *wake = shared->workerWake)
        QMetaObject::invokeMethod(wake, [wake] { wake->wake(); }, Qt::QueuedConnection);
}

} // namespace

// The consumer's end of a run: forwards cancel, pause and resume to the worker and
// learns from it when the port has been released.
class FlashRunStream : public FlashProgressStream {
public:
    explicit FlashRunStream(std::shared_ptr<FlashRunShared> shared)
        : shared_(std::move(shared)), released_(std::make_shared<SharedOutcome<NoValue>>())
    {
        shared_->consumer = this;
        Hooks hooks;
        // The hooks capture the shared state and not the stream, since a cancel under way may
        // outlive the object.
        auto shared_copy = shared_;
        auto released = released_;
        hooks.onListen = [shared_copy] { startWorker(shared_copy); };
        hooks.onCancel = [shared_copy, released] { return cancelRun(shared_copy, released); };
        hooks.onPause = [shared_copy] { shared_copy->paused = true; };
        hooks.onResume = [shared_copy] {
            // Cleared before the wake-up, because the woken report() checks the flag again and
            // would go back to waiting.
            shared_copy->paused = false;
            wakeWorker(shared_copy);
        };
        setHooks(std::move(hooks));
    }

    ~FlashRunStream() override
    {
        {
            QMutexLocker lock(&shared_->mutex);
            shared_->consumer = nullptr;
        }
        // Dropped while running: the worker stops at its next event and closes the port;
        // nobody waits for that.
        shared_->cancelRequested = true;
        wakeWorker(shared_);
        // With consumer null nobody completes released_ any more, so a cancelRun started by the
        // base destructor would wait forever. Empty hooks prevent that.
        setHooks({});
    }

    const std::shared_ptr<SharedOutcome<NoValue>> &released() const { return released_; }

private:
    static void startWorker(std::shared_ptr<FlashRunShared> shared);
    static QCoro::Task<> cancelRun(std::shared_ptr<FlashRunShared> shared,
                                   std::shared_ptr<SharedOutcome<NoValue>> released)
    {
        // Set before the wake-up so that a paused report() sees it and throws. The wait ends in an
        // action queued to the consumer's thread, so that thread must not block on it.
        shared->cancelRequested = true;
        wakeWorker(shared);
        auto waiting = SharedOutcome<NoValue>::wait(released);
        co_await waiting;
    }

    std::shared_ptr<FlashRunShared> shared_;
    std::shared_ptr<SharedOutcome<NoValue>> released_;
};

namespace {

// Runs action on the consumer's thread, unless the consumer is gone.
void postToConsumer(const std::shared_ptr<FlashRunShared> &shared, std::function<void(FlashRunStream &)> action)
{
    // The lock keeps the destructor from clearing consumer between the check and the post. An
    // action still queued when the stream is destroyed is dropped by Qt along with its receiver.
    QMutexLocker lock(&shared->mutex);
    FlashRunStream *consumer = shared->consumer;
    if (!consumer)
        return;
    QMetaObject::invokeMethod(
        consumer, [consumer, action = std::move(action)] { action(*consumer); }, Qt::QueuedConnection);
}

// Carries one run from start to release on the worker thread. Its frame owns the wake-up and the
// context that the body refers to, and the shared state taken by value outlives the stream if need
// be.
QCoro::Task<> runOnWorker(std::shared_ptr<FlashRunShared> shared)
{
    FlashWakeup wake;
    {
        QMutexLocker lock(&shared->mutex);
        shared->workerWake = &wake;
    }
    FlashRunContext context(shared);
    const qint64 total = shared->job.totalBytes();
    // Stays empty when the run was cancelled, which leaves the consumer without a final event.
    std::optional<FirmwareFlashProgress> finalEvent;
    std::exception_ptr failure;
    try {
        // A cancel made before the thread got here ends the run without calling the body, so no
        // port is opened.
        if (shared->cancelRequested)
            throw FlashRunCancelled();
        QCoro::Task<QString> body = shared->body(context);
        const QString message = co_await body;
        finalEvent = FirmwareFlashProgress{FirmwareFlashStage::completed, message, total, total};
    } catch (const FlashRunCancelled &) {
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The settings' own mapping goes first; when it gives no text, the general description is
        // used.
        std::optional<QString> message;
        if (shared->settings.describeFailure)
            message = shared->settings.describeFailure(failure);
        if (!message)
            message = describeFlashFailure(failure, shared->settings.timeoutMessage);
        finalEvent = FirmwareFlashProgress{FirmwareFlashStage::failed, *message, 0, total};
    }

    // Release before the final event, so a consumer that reacts to it finds the port free.
    std::vector<std::shared_ptr<SerialConnection>> connections = std::move(shared->connections);
    shared->connections.clear();
    // Ports are closed one after another in the order they were adopted, whether the body
    // succeeded, failed or was cancelled.
    for (const std::shared_ptr<SerialConnection> &connection : connections) {
        try {
            QCoro::Task<> closing = connection->close();
            co_await closing;
        } catch (...) {
            // The outcome stands; a port that failed to close is still given up.
        }
    }
    connections.clear();
    {
        // Must come before this coroutine ends and destroys the wake-up; afterwards wakeWorker
        // does nothing.
        QMutexLocker lock(&shared->mutex);
        shared->workerWake = nullptr;
    }
    // Read after the ports are closed, so a cancel that arrives during closing, or that the body
    // never noticed, still suppresses the final event.
    const bool cancelled = shared->cancelRequested;
    postToConsumer(shared, [finalEvent, cancelled](FlashRunStream &stream) {
        // A consumer may drop the stream as soon as it hears the end: the release is kept
        // apart, and nothing touches the stream once it is gone.
        const std::shared_ptr<SharedOutcome<NoValue>> released = stream.released();
        const QPointer<FlashRunStream> alive(&stream);
        if (finalEvent && !cancelled)
            stream.add(*finalEvent);
        if (alive)
            stream.close();
        // Reached on a cancelled run too: this is what lets cancelRun finish.
        released->succeed(NoValue{});
    });
    QThread::currentThread()->quit();
}

} // namespace

void FlashRunStream::startWorker(std::shared_ptr<FlashRunShared> shared)
{
    auto *thread = new QThread;
    thread->setObjectName(QStringLiteral("flash-run"));
    trackWorkerThread(thread);
    auto *starter = new QObject;
    starter->moveToThread(thread);
    // The starter object lives on the new thread, so runOnWorker starts there and its waits resume
    // there. The captured pointer keeps the shared state until the starter is deleted.
    QObject::connect(thread, &QThread::started, starter, [shared] { runOnWorker(shared); });
    QObject::connect(thread, &QThread::finished, starter, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

FlashRunContext::FlashRunContext(std::shared_ptr<FlashRunShared> shared) : shared_(std::move(shared)) {}

const EmbeddedFlashJob &FlashRunContext::job() const { return shared_->job; }

FlashClock &FlashRunContext::clock() const { return *shared_->clock; }

qint64 FlashRunContext::total() const { return shared_->job.totalBytes(); }

// Lets a body look for a cancel between reports; whatever it returns after that, the final event
// is dropped.
bool FlashRunContext::isCancelRequested() const { return shared_->cancelRequested; }

QCoro::Task<> FlashRunContext::report(FirmwareFlashStage stage, QString message, qint64 done)
{
    auto shared = shared_;
    // A paused run stops here, at its next report, and not in the middle of a step. The loop
    // checks the flags again after each wake-up, and a cancel ends the pause.
    while (shared->paused && !shared->cancelRequested) {
        FlashWakeup *wake = nullptr;
        {
            QMutexLocker lock(&shared->mutex);
            wake = shared->workerWake;
        }
        if (!wake)
            break;
        // No wake-up slips by between the check and this wait: it is queued to this thread, which
        // handles it only after the coroutine has suspended.
        co_await nextSignal(wake, &FlashWakeup::woken);
    }
    if (shared->cancelRequested)
        throw FlashRunCancelled();
    // A repeated block must not move the bar back: after 3072, a report of 2048 goes out as 3072.
    // Other stages pass done unchanged.
    if (stage == FirmwareFlashStage::writing) {
        done = std::max(done, shared->lastWritingDone);
        shared->lastWritingDone = done;
    }
    const FirmwareFlashProgress event{stage, std::move(message), done, shared->job.totalBytes()};
    postToConsumer(shared, [event](FlashRunStream &stream) { stream.add(event); });
}

QCoro::Task<std::shared_ptr<SerialConnection>> FlashRunContext::openSerial(SerialDeviceService &service,
                                                                           SerialConnectionOptions options)
{
    auto opening = service.open(std::move(options));
    std::shared_ptr<SerialConnection> connection = co_await opening;
    // Adopted before the body gets it, so a throw in any later step still leads to its closing.
    adoptConnection(connection);
    co_return connection;
}

// Hands the closing of the port to the run. Call it on the worker thread, as the list has no lock;
// null is ignored.
void FlashRunContext::adoptConnection(std::shared_ptr<SerialConnection> connection)
{
    if (connection)
        shared_->connections.push_back(std::move(connection));
}

std::unique_ptr<FlashProgressStream> makeFlashRun(EmbeddedFlashJob job, FlashRunSettings settings, FlashRunBody body)
{
    auto shared = std::make_shared<FlashRunShared>();
    shared->job = std::move(job);
    // The clock is taken before settings is moved away on the next line.
    shared->clock = settings.clock ? settings.clock : systemFlashClock();
    shared->settings = std::move(settings);
    shared->body = std::move(body);
    // No thread exists yet. The stream belongs to the calling thread, which is where its signals
    // will arrive.
    return std::make_unique<FlashRunStream>(std::move(shared));
}
