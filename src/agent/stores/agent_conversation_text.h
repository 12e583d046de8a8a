#pragma once

#include "agent/timeline/agent_chat_message.h"

#include <QList>
#include <QString>

// The title and one-line preview of a conversation, derived from its timeline.
namespace AgentConversationText {

inline constexpr qsizetype kTitleLength = 36;
inline constexpr qsizetype kPreviewLength = 72;

// The first user prompt's text (or its first attachment's name), cut to 36; "新对话"
// when no prompt gives one.
QString title(const QList<AgentChatMessage> &messages);

// The newest message with text, cut to 72, or "附件：" and the first attachment's name
// of a newest message without text; "还没有消息" when there is none.
QString preview(const QList<AgentChatMessage> &messages);

} // namespace AgentConversationText
