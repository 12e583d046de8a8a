#pragma once

#include "device_setup/discovery/discovered_device.h"

#include <QList>
#include <QObject>
#include <qcoro/qcorotask.h>

#include <deque>
#include <functional>
#include <optional>

// A single-listener stream of device-list snapshots from one scan. Snapshots that
// arrive before the listener attaches are held for it; the stream ends when its scan
// ends. Cancelling the listener drops every later snapshot but does not stop the scan.
// Consumed either by callbacks (listen) or by pulling (next), not both.
class DiscoveredDeviceStream : public QObject {
    Q_OBJECT
public:
    using SnapshotHandler = std::function<void(const QList<DiscoveredDevice> &)>;
    using DoneHandler = std::function<void()>;

    explicit DiscoveredDeviceStream(QObject *parent = nullptr);

    // Attaches the one listener; held snapshots follow from the event loop, then onDone
    // once the stream has ended. False when a listener was attached before.
    bool listen(SnapshotHandler onSnapshot, DoneHandler onDone = {});

    // The next snapshot, or nothing once the stream has ended (or was cancelled) and
    // every held snapshot was taken.
    QCoro::Task<std::optional<QList<DiscoveredDevice>>> next();

    void cancel();
    bool isCancelled() const { return cancelled_; }
    bool isClosed() const { return closed_; }

    // The producer's side.
    void add(const QList<DiscoveredDevice> &snapshot);
    void close();

Q_SIGNALS:
    void advanced();

private:
    void deliverLater();
    void deliver();

    std::deque<QList<DiscoveredDevice>> held_;
    SnapshotHandler onSnapshot_;
    DoneHandler onDone_;
    bool listening_ = false;
    bool deliveryQueued_ = false;
    bool doneReported_ = false;
    bool cancelled_ = false;
    bool closed_ = false;
};
