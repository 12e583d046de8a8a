/*
 * Gives the exception for a stopped remote operation its fixed message and class name.
 */
#include "agent/remote_tools/agent_operation_cancelled.h"

AgentOperationCancelled::AgentOperationCancelled() : OrvexException(QStringLiteral("远程操作已停止。")) {}

QString AgentOperationCancelled::className() const { return QStringLiteral("AgentOperationCancelled"); }
