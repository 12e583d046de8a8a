/*
 * Maps each wire protocol to its stored name, its label and its description, and a stored name
 * back to the protocol. All four functions read one constant table, so the directions cannot drift
 * apart.
 */
#include "agent/settings/agent_api_protocol.h"

#include "agent/records/agent_enum_names.h"

namespace {
// A new protocol needs a row here and a larger array size. The second column is what settings JSON
// stores: changing it makes older records unreadable for this field, and AgentSettings::fromJson
// then falls back to openAiChat.
constexpr std::array<AgentEnumName<AgentApiProtocol>, 3> kApiProtocolNames{{
    {AgentApiProtocol::openAiChat, u"openAiChat", u"OpenAI Chat Completions",
     u"适用于 OpenAI 兼容服务、Ollama、LM Studio 和大多数本地模型服务。"},
    {AgentApiProtocol::openAiResponses, u"openAiResponses", u"OpenAI Responses",
     u"适用于提供 /v1/responses 接口的新版 OpenAI 兼容服务。"},
    {AgentApiProtocol::anthropicMessages, u"anthropicMessages", u"Anthropic Messages",
     u"适用于 Anthropic Claude 或兼容 /v1/messages 的服务。"},
}};
} // namespace

QString agentApiProtocolName(AgentApiProtocol protocol) { return QString::fromUtf16(agentEnumEntry(kApiProtocolNames, protocol).name); }
QString agentApiProtocolLabel(AgentApiProtocol protocol) { return QString::fromUtf16(agentEnumEntry(kApiProtocolNames, protocol).label); }
QString agentApiProtocolDescription(AgentApiProtocol protocol)
{
    return QString::fromUtf16(agentEnumEntry(kApiProtocolNames, protocol).description);
}
std::optional<AgentApiProtocol> agentApiProtocolFromName(const QString &name) { return agentEnumFromName(kApiProtocolNames, name); }
