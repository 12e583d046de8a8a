#pragma once

#include <QList>
#include <QString>

#include <optional>

// How hard the model should reason, in ascending order. Stored by its JSON name
// ("xhigh" for xHigh).
enum class AgentReasoningEffort { low, medium, high, xHigh, max, ultra };

QString agentReasoningEffortJsonName(AgentReasoningEffort effort);
QString agentReasoningEffortLabel(AgentReasoningEffort effort);
// Trimmed and lower-cased, compared with the JSON names and the lower-cased value names.
std::optional<AgentReasoningEffort> agentReasoningEffortFromText(const QString &text);

// The levels a model takes, ascending; empty when it takes no reasoning setting.
QList<AgentReasoningEffort> supportedAgentReasoningEfforts(const QString &model);

// The level actually sent for the chosen one, or none when the model takes none.
std::optional<AgentReasoningEffort> effectiveAgentReasoningEffort(const QString &model, AgentReasoningEffort chosen);
