#pragma once

#include "agent/records/agent_tool_definition.h"

#include <QList>

// Every tool the remote executor knows, Skill included, in catalogue order.
const QList<AgentToolDefinition> &agentRemoteToolDefinitions();

// What the model is offered: the catalogue without Skill, which runs only when
// called by name.
const QList<AgentToolDefinition> &agentRemoteToolsOffered();
