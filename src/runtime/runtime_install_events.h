#pragma once

#include "runtime/runtime_install_progress.h"

#include <QList>
#include <QObject>
#include <qcoro/qcorotask.h>

#include <optional>

// The event stream of one installation run. Events wait here until the caller takes
// them, so none is lost before it listens; the stream closes after its last event.
class RuntimeInstallEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The next event, or nothing once the stream is closed and drained.
    QCoro::Task<std::optional<RuntimeInstallProgress>> next();
    bool isClosed() const { return closed_; }

    void push(const RuntimeInstallProgress &event);
    void close();

Q_SIGNALS:
    void changed();

private:
    QList<RuntimeInstallProgress> queue_;
    bool closed_ = false;
};
