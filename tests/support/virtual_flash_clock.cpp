#include "support/virtual_flash_clock.h"

#include <QAbstractEventDispatcher>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <cstdio>

class VirtualFlashClockTimer : public FlashClockTimer {
public:
    VirtualFlashClockTimer(std::weak_ptr<VirtualFlashClock> clock, quint64 id, std::shared_ptr<std::atomic_bool> alive)
        : clock_(std::move(clock)), id_(id), alive_(std::move(alive))
    {
    }
    ~VirtualFlashClockTimer() override
    {
        *alive_ = false;
        if (auto clock = clock_.lock())
            clock->cancel(id_);
    }

private:
    std::weak_ptr<VirtualFlashClock> clock_;
    quint64 id_;
    std::shared_ptr<std::atomic_bool> alive_;
};

VirtualFlashClock::VirtualFlashClock() { qputenv("QT_NO_GLIB", "1"); }

std::shared_ptr<VirtualFlashClock> VirtualFlashClock::create()
{
    return std::shared_ptr<VirtualFlashClock>(new VirtualFlashClock());
}

std::chrono::milliseconds VirtualFlashClock::now() const
{
    QMutexLocker lock(&mutex_);
    return now_;
}

void VirtualFlashClock::advance(std::chrono::milliseconds by)
{
    QMutexLocker lock(&mutex_);
    now_ += by;
}

std::unique_ptr<FlashClockTimer> VirtualFlashClock::startTimer(std::chrono::milliseconds delay,
                                                               std::function<void()> action)
{
    QThread *thread = QThread::currentThread();
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread);
    if (!dispatcher || dispatcher->inherits("QEventDispatcherGlib")) {
        std::fprintf(stderr, "VirtualFlashClock needs the Unix event dispatcher: start the thread after creating "
                             "the clock (QT_NO_GLIB=1)\n");
        std::abort();
    }
    hookThread(dispatcher);
    auto alive = std::make_shared<std::atomic_bool>(true);
    QMutexLocker lock(&mutex_);
    const quint64 id = nextId_++;
    timers_.push_back({id, now_ + std::max(delay, std::chrono::milliseconds(0)), thread, std::move(action), alive});
    return std::make_unique<VirtualFlashClockTimer>(weak_from_this(), id, alive);
}

void VirtualFlashClock::hookThread(QAbstractEventDispatcher *dispatcher)
{
    {
        QMutexLocker lock(&mutex_);
        std::erase_if(hooked_, [](const QPointer<QAbstractEventDispatcher> &hooked) { return hooked.isNull(); });
        if (std::any_of(hooked_.begin(), hooked_.end(),
                        [dispatcher](const QPointer<QAbstractEventDispatcher> &hooked) { return hooked == dispatcher; }))
            return;
        hooked_.emplace_back(dispatcher);
    }
    std::weak_ptr<VirtualFlashClock> weak = weak_from_this();
    QThread *thread = QThread::currentThread();
    QObject::connect(
        dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher,
        [weak, thread, dispatcher] {
            if (auto clock = weak.lock())
                clock->fireNextOf(thread, dispatcher);
        },
        Qt::DirectConnection);
}

void VirtualFlashClock::fireNextOf(QThread *thread, QAbstractEventDispatcher *dispatcher)
{
    Entry next;
    {
        QMutexLocker lock(&mutex_);
        auto earliest = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->thread == thread && (earliest == timers_.end() || it->deadline < earliest->deadline))
                earliest = it;
        }
        if (earliest == timers_.end())
            return;
        next = std::move(*earliest);
        timers_.erase(earliest);
        now_ = std::max(now_, next.deadline);
    }
    // Posting wakes the loop that was about to block; the timer may be cancelled before
    // the posted call runs.
    QMetaObject::invokeMethod(
        dispatcher,
        [action = std::move(next.action), alive = next.alive] {
            if (*alive)
                action();
        },
        Qt::QueuedConnection);
}

void VirtualFlashClock::cancel(quint64 id)
{
    QMutexLocker lock(&mutex_);
    std::erase_if(timers_, [id](const Entry &entry) { return entry.id == id; });
}
