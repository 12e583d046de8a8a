#pragma once

#include <QString>

#include <optional>

// The state of a tool step in the timeline and of a provider tool event; stored by name.
enum class AgentToolStatus { running, awaitingApproval, completed, failed };

QString agentToolStatusName(AgentToolStatus status);
// The exact name; anything else is none.
std::optional<AgentToolStatus> agentToolStatusFromName(const QString &name);
