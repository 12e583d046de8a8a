#pragma once

#include "agent/timeline/agent_chat_message.h"

#include <QVariantMap>

// The message a view holds as a plain value (agentChatMessageValue), read back: the
// fields the timeline's computations use (id, role, content, tool name, status,
// arguments, call id, creation time, flags) and attachments given in their stored form.
AgentChatMessage agentChatMessageFromValue(const QVariantMap &value);
