#pragma once

#include <QString>

#include <optional>

// The model service's wire protocol; stored by name.
enum class AgentApiProtocol { openAiChat, openAiResponses, anthropicMessages };

QString agentApiProtocolName(AgentApiProtocol protocol);
QString agentApiProtocolLabel(AgentApiProtocol protocol);
QString agentApiProtocolDescription(AgentApiProtocol protocol);
std::optional<AgentApiProtocol> agentApiProtocolFromName(const QString &name);
