/*
 * Gives this exception its own class name in place of the inherited one.
 */
#include "agent/records/agent_format_exception.h"

QString AgentFormatException::className() const { return QStringLiteral("AgentFormatException"); }
