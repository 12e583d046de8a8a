#pragma once

#include "agent/records/agent_date_time.h"

#include <QList>
#include <QString>

#include <optional>

enum class AgentBackgroundTaskStatus { running, completed, failed, stopped };

// One long-running command in the device's task folder.
struct AgentBackgroundTask {
    QString id; // the task folder's name
    QString command;
    AgentBackgroundTaskStatus status = AgentBackgroundTaskStatus::running;
    QString output; // the tail of its log
    std::optional<int> exitCode;
    std::optional<AgentDateTime> startedAt; // whole seconds, local time

    bool operator==(const AgentBackgroundTask &) const = default;
};

// Newest start first; tasks without a start time after all that have one, each group
// keeping its order.
QList<AgentBackgroundTask> sortAgentBackgroundTasks(QList<AgentBackgroundTask> tasks);
