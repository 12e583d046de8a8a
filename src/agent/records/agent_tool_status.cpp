/*
 * Converts tool statuses to and from their stored names, both ways through one table.
 */
#include "agent/records/agent_tool_status.h"

#include "agent/records/agent_enum_names.h"

namespace {
// The array size is fixed at 4, so a new status needs its own row and a larger count.
constexpr std::array<AgentEnumName<AgentToolStatus>, 4> kNames{{
    {AgentToolStatus::running, u"running"},
    {AgentToolStatus::awaitingApproval, u"awaitingApproval"},
    {AgentToolStatus::completed, u"completed"},
    {AgentToolStatus::failed, u"failed"},
}};
} // namespace

QString agentToolStatusName(AgentToolStatus status) { return QString::fromUtf16(agentEnumEntry(kNames, status).name); }

std::optional<AgentToolStatus> agentToolStatusFromName(const QString &name) { return agentEnumFromName(kNames, name); }
