/*
 * Sorts stably with a comparison that is false both ways for equal or two missing start times, so
 * such tasks stay put.
 */
#include "agent/timeline/agent_background_task.h"

#include <algorithm>

QList<AgentBackgroundTask> sortAgentBackgroundTasks(QList<AgentBackgroundTask> tasks)
{
    std::stable_sort(tasks.begin(), tasks.end(), [](const AgentBackgroundTask &a, const AgentBackgroundTask &b) {
        if (a.startedAt && b.startedAt)
            return *a.startedAt > *b.startedAt;
        return a.startedAt.has_value() && !b.startedAt.has_value();
    });
    return tasks;
}
