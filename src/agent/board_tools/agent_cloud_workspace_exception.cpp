/*
 * Supplies the class names by which the two cloud workspace exceptions can be told apart.
 */
#include "agent/board_tools/agent_cloud_workspace_exception.h"

QString AgentCloudWorkspaceException::className() const { return QStringLiteral("AgentCloudWorkspaceException"); }

QString AgentCloudSessionRefusedException::className() const { return QStringLiteral("AgentCloudSessionRefusedException"); }
