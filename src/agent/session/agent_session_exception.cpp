/*
 * Supplies the class name that identifies this exception type at run time.
 */
#include "agent/session/agent_session_exception.h"

QString AgentSessionException::className() const { return QStringLiteral("AgentSessionException"); }
