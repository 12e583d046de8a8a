#pragma once

#include "agent/timeline/agent_background_task.h"

#include <QList>
#include <QString>

// The scripts of commands that outlive their wait: the task folder under the working
// root ".orvexdeck-agent-tasks/<id>" is the only record of a task, and these scripts
// and the listing lines are the protocol with the device.
namespace AgentBackgroundTaskScripts {

inline const QString kBackgroundMarker = QStringLiteral("__ORVEXDECK_BACKGROUND_TASK__");

// "task-" and the current time in microseconds, base 36.
QString newTaskId();
bool isValidTaskId(const QString &id);

// Starts command detached, waits up to waitSeconds for it: prints its output and
// exits with its status when it ends in time, else prints the marker line.
QString start(const QString &workingRoot, const QString &id, const QString &command, int waitSeconds);
// The runner that runs the command inside the task folder (its first argument).
QString runner();
// Prunes week-old finished tasks and prints one line per task of the 20 newest.
QString list(const QString &workingRoot);
// TERM, then KILL a second later, to the task's process group and its command.
QString stop(const QString &workingRoot, const QString &id);

// Reads the listing lines; malformed lines are skipped. Newest start first.
QList<AgentBackgroundTask> parseListing(const QString &output);

} // namespace AgentBackgroundTaskScripts
