/*
 * Queues device-list snapshots between a producer, which calls add and then close, and one
 * consumer. held_ is the shared queue: deliver empties it into the callbacks from the event loop,
 * while next takes one snapshot at a time and waits on advanced when there is none. Closing still
 * lets held snapshots be consumed, whereas cancelling throws them away.
 */
#include "device_setup/discovery/discovered_device_stream.h"

#include "common/signal_await.h"

#include <QPointer>
#include <QTimer>

DiscoveredDeviceStream::DiscoveredDeviceStream(QObject *parent) : QObject(parent) {}

bool DiscoveredDeviceStream::listen(SnapshotHandler onSnapshot, DoneHandler onDone)
{
    if (listening_)
        return false;
    listening_ = true;
    onSnapshot_ = std::move(onSnapshot);
    onDone_ = std::move(onDone);
    deliverLater();
    return true;
}

QCoro::Task<std::optional<QList<DiscoveredDevice>>> DiscoveredDeviceStream::next()
{
    // Makes a later listen return false, so callbacks cannot start competing for the same queue.
    listening_ = true;
    QPointer<DiscoveredDeviceStream> self(this);
    // The state is tested again after every wake-up, since close and cancel emit advanced too.
    // self comes first because the stream may have been destroyed during the wait.
    while (self && self->held_.empty() && !self->closed_ && !self->cancelled_)
        co_await nextSignal(self.data(), &DiscoveredDeviceStream::advanced);
    if (!self || self->held_.empty())
        co_return std::nullopt;
    QList<DiscoveredDevice> snapshot = std::move(self->held_.front());
    self->held_.pop_front();
    co_return snapshot;
}

void DiscoveredDeviceStream::cancel()
{
    if (cancelled_)
        return;
    cancelled_ = true;
    held_.clear();
    onSnapshot_ = {};
    onDone_ = {};
    // Emitted after the flag is set and the queue emptied, so a waiting next wakes up, sees the
    // cancellation and returns nothing.
    Q_EMIT advanced();
}

void DiscoveredDeviceStream::add(const QList<DiscoveredDevice> &snapshot)
{
    if (cancelled_ || closed_)
        return;
    held_.push_back(snapshot);
    Q_EMIT advanced();
    deliverLater();
}

void DiscoveredDeviceStream::close()
{
    if (closed_)
        return;
    closed_ = true;
    Q_EMIT advanced();
    deliverLater();
}

void DiscoveredDeviceStream::deliverLater()
{
    if (!onSnapshot_ && !onDone_)
        return;
    if (deliveryQueued_)
        return;
    // Several adds before the event loop runs share one delivery: three snapshots are then handed
    // over in order by a single deliver call.
    deliveryQueued_ = true;
    QTimer::singleShot(0, this, [this] { deliver(); });
}

void DiscoveredDeviceStream::deliver()
{
    // Cleared before any handler runs, so that an add made inside a handler can queue a further
    // delivery.
    deliveryQueued_ = false;
    QPointer<DiscoveredDeviceStream> self(this);
    // A handler may delete the stream, so self is tested before any member is touched, here and
    // after the loop.
    while (self && !cancelled_ && !held_.empty()) {
        const QList<DiscoveredDevice> snapshot = std::move(held_.front());
        held_.pop_front();
        // A copy: the handler may cancel the stream, which drops the stored one.
        if (const SnapshotHandler handler = onSnapshot_)
            handler(snapshot);
    }
    if (self && closed_ && held_.empty() && !doneReported_ && !cancelled_) {
        doneReported_ = true;
        if (const DoneHandler handler = onDone_)
            handler();
    }
}
