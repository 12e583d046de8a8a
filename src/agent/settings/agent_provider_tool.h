#pragma once

#include <QString>

#include <optional>

// Provider-hosted tools the Responses protocol may enable; stored by name, listed
// by the settings screens in this order.
enum class AgentProviderTool { webSearch, fileSearch, codeInterpreter, imageGeneration };

QString agentProviderToolName(AgentProviderTool tool);
QString agentProviderToolLabel(AgentProviderTool tool);
QString agentProviderToolDescription(AgentProviderTool tool);
std::optional<AgentProviderTool> agentProviderToolFromName(const QString &name);
