/*
 * Supplies the class name under which a board tool failure reports itself.
 */
#include "agent/board_tools/agent_embedded_tool_exception.h"

QString AgentEmbeddedToolException::className() const { return QStringLiteral("AgentEmbeddedToolException"); }
