#pragma once

#include "lerobot/runner/lerobot_command_result.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

// One task started by a command runner. Events arrive as signals on the event loop,
// status messages and sanitised output alike; `closed` comes last. Used once.
class LeRobotRunningCommand : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The exit code and output once the process has exited (also after cancel); fails
    // with LeRobotCommandException when the task could not run. May be awaited by
    // several callers.
    virtual QCoro::Task<LeRobotCommandResult> result() = 0;
    // Writes text and a line break to the task's standard input; whether the process
    // took the line (false before it exists or after it ended).
    virtual bool sendLine(const QString &text) = 0;
    // Stops the whole process tree; a second call waits for the same stop.
    virtual QCoro::Task<> cancel() = 0;
    virtual bool isClosed() const = 0;

Q_SIGNALS:
    void commandEvent(const LeRobotCommandEvent &event);
    void closed();
};
