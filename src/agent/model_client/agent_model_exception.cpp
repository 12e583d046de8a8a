/*
 * Gives each model-call exception its own class name as text, and the cancelled one a fixed
 * sentence needing no arguments.
 */
#include "agent/model_client/agent_model_exception.h"

QString AgentModelException::className() const { return QStringLiteral("AgentModelException"); }

AgentModelCancelled::AgentModelCancelled() : OrvexException(QStringLiteral("模型请求已停止。")) {}

QString AgentModelCancelled::className() const { return QStringLiteral("AgentModelCancelled"); }

QString AgentModelStreamException::className() const { return QStringLiteral("AgentModelStreamException"); }
