#pragma once

#include "agent/records/agent_tool_definition.h"

#include <QList>

// The ten tools offered to the board agent, in catalogue order. The flash entry is the
// constant one; the executor swaps in a copy listing the firmware records when it has any.
const QList<AgentToolDefinition> &agentEmbeddedToolDefinitions();
