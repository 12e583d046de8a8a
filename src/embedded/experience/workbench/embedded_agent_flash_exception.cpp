/*
 * Supplies the class name that identifies this exception type as text.
 */
#include "embedded/experience/workbench/embedded_agent_flash_exception.h"

QString EmbeddedAgentFlashException::className() const
{
    return QStringLiteral("EmbeddedAgentFlashException");
}
