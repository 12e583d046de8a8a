#pragma once

#include "agent/agent_conversation_snapshot.h"

#include <QString>

// What the killed writer saves for one generation: a conversation of about 1 MiB
// whose every message carries the generation, so a torn or mixed file shows.
namespace AgentStoreWriterSnapshot {

inline constexpr int kMessages = 200;

inline QString modelOf(int generation) { return QStringLiteral("model-%1").arg(generation); }

inline AgentConversationSnapshot of(int generation)
{
    AgentStoredConversation conversation;
    conversation.id = QStringLiteral("conversation-1");
    conversation.title = QString::number(generation);
    conversation.createdAt = AgentDateTime::fromMicrosecondsSinceEpoch(1714979289123456);
    conversation.updatedAt = conversation.createdAt;
    const QString padding(2500, QChar(0x6570)); // 数
    for (int i = 0; i < kMessages; ++i) {
        AgentChatMessage message;
        message.id = QString::number(i);
        message.role = AgentMessageRole::assistant;
        message.content = QString::number(generation) + u':' + padding;
        message.createdAt = conversation.createdAt;
        conversation.messages.append(message);
    }
    AgentConversationSnapshot snapshot;
    snapshot.conversations = {conversation};
    snapshot.activeConversationId = conversation.id;
    snapshot.messages = conversation.messages;
    return snapshot;
}

// The generation a loaded snapshot was written in, or -1 when its messages disagree.
inline int generationOf(const AgentConversationSnapshot &snapshot)
{
    if (snapshot.conversations.size() != 1 || snapshot.messages.size() != kMessages)
        return -1;
    const int generation = snapshot.conversations.front().title.toInt();
    const QString prefix = QString::number(generation) + u':';
    for (const AgentChatMessage &message : snapshot.messages)
        if (!message.content.startsWith(prefix))
            return -1;
    return generation;
}

} // namespace AgentStoreWriterSnapshot
