#pragma once

#include "agent/records/agent_attachment.h"
#include "agent/records/agent_provider_tool_event.h"

#include <QList>

// The images of a turn's image-generation events as image attachments of the
// assistant message: at most 2, one per distinct source, web addresses skipped.
QList<AgentAttachment> agentGeneratedImageAttachments(const QList<AgentProviderToolEvent> &events);
