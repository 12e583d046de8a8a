/*
 * Derives a conversation's list texts by scanning its messages, from the front for the title and
 * from the back for the preview. Each scan stops at the first message that yields text or an
 * attachment name.
 */
#include "agent/stores/agent_conversation_text.h"

#include "agent/records/agent_text.h"

namespace AgentConversationText {

QString title(const QList<AgentChatMessage> &messages)
{
    for (const AgentChatMessage &message : messages) {
        if (message.role != AgentMessageRole::user)
            continue;
        const QString text = AgentText::collapseInline(message.content);
        if (!text.isEmpty())
            return AgentText::truncate(text, kTitleLength);
        // A prompt with neither text nor attachments is passed over, and the next user message is
        // tried.
        if (!message.attachments.isEmpty())
            return AgentText::truncate(message.attachments.front().name, kTitleLength);
    }
    return QStringLiteral("新对话");
}

QString preview(const QList<AgentChatMessage> &messages)
{
    // Messages of any role count here, unlike in title().
    for (auto message = messages.crbegin(); message != messages.crend(); ++message) {
        const QString text = AgentText::collapseInline(message->content);
        if (!text.isEmpty())
            return AgentText::truncate(text, kPreviewLength);
        if (!message->attachments.isEmpty())
            return QStringLiteral("附件：") + message->attachments.front().name;
    }
    return QStringLiteral("还没有消息");
}

} // namespace AgentConversationText
