/*
 * Lets a refused workspace path report its own class name.
 */
#include "agent/board_tools/agent_workspace_exception.h"

QString AgentWorkspaceException::className() const { return QStringLiteral("AgentWorkspaceException"); }
