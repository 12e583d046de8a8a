/*
 * Derives a bounded fill ratio from a usage estimate, where 150 of 100 tokens gives 1.0, and
 * copies estimates under another status.
 */
#include "agent/compaction/agent_context_usage.h"

#include <algorithm>

double AgentContextUsage::ratio() const
{
    if (windowTokens < 1)
        return 0.0;
    return std::clamp(double(usedTokens) / double(windowTokens), 0.0, 1.0);
}

AgentContextUsage AgentContextUsage::copyWith(AgentContextStatus newStatus) const
{
    AgentContextUsage copy = *this;
    copy.status = newStatus;
    return copy;
}
