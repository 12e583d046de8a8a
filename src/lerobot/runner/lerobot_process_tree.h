#pragma once

#include <QList>
#include <QPointer>
#include <QProcess>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

// The descendants of pid from one `ps -axo pid=,ppid=` listing, depth first: each
// child, then its own descendants. Empty when ps is missing or fails.
QList<qint64> listLeRobotDescendants(qint64 pid);
// The same from a listing already read.
QList<qint64> leRobotDescendantsFromListing(const QString &listing, qint64 pid);

// Ends a task's process tree: SIGTERM to every descendant, deepest first, then to the
// task; once the task and every listed descendant are gone, or after grace, SIGKILL to
// those left and to the task's process group.
using LeRobotProcessTreeTerminator = std::function<QCoro::Task<>(QPointer<QProcess> process, qint64 pid)>;

LeRobotProcessTreeTerminator leRobotProcessTreeTerminator(std::chrono::milliseconds grace = std::chrono::seconds(2));

// The same, blocking, for the application's exit: a task must not keep an arm moving
// after the application is gone.
void terminateLeRobotProcessTreeNow(qint64 pid, std::chrono::milliseconds grace = std::chrono::milliseconds(500));

// Whether pid names a process that has not ended (a zombie counts as ended).
bool leRobotProcessAlive(qint64 pid);
