/*
 * Maps each provider-hosted tool to its stored name, label and description, and a stored name back
 * to the tool, all from one constant table.
 */
#include "agent/settings/agent_provider_tool.h"

#include "agent/records/agent_enum_names.h"

namespace {
// A new tool needs a row here and a larger array size. The second column is written to settings
// JSON; a name that no longer matches a row is silently dropped by AgentSettings::fromJson, so the
// tool would appear switched off.
constexpr std::array<AgentEnumName<AgentProviderTool>, 4> kProviderToolNames{{
    {AgentProviderTool::webSearch, u"webSearch", u"联网搜索", u"允许支持 OpenAI Responses 的模型使用服务商网页搜索。"},
    {AgentProviderTool::fileSearch, u"fileSearch", u"文件搜索", u"允许服务商在已配置的向量库中检索相关资料。"},
    {AgentProviderTool::codeInterpreter, u"codeInterpreter", u"代码解释器",
     u"允许支持的 OpenAI Responses 模型在隔离容器中运行分析代码。"},
    {AgentProviderTool::imageGeneration, u"imageGeneration", u"图像生成", u"允许支持 OpenAI Responses 的模型生成并返回图片。"},
}};
} // namespace

QString agentProviderToolName(AgentProviderTool tool) { return QString::fromUtf16(agentEnumEntry(kProviderToolNames, tool).name); }
QString agentProviderToolLabel(AgentProviderTool tool) { return QString::fromUtf16(agentEnumEntry(kProviderToolNames, tool).label); }
QString agentProviderToolDescription(AgentProviderTool tool)
{
    return QString::fromUtf16(agentEnumEntry(kProviderToolNames, tool).description);
}
std::optional<AgentProviderTool> agentProviderToolFromName(const QString &name) { return agentEnumFromName(kProviderToolNames, name); }
