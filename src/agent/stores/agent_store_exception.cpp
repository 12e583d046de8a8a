/*
 * Hands the message to the base exception and keeps the failed command beside it.
 */
#include "agent/stores/agent_store_exception.h"

AgentStoreException::AgentStoreException(QString message, QStringList command)
    : OrvexException(std::move(message)), command_(std::move(command))
{
}

QString AgentStoreException::className() const { return QStringLiteral("AgentStoreException"); }
