#pragma once

#include "agent/agent_test_support.h"

#include <QString>

// What the killed writer saves for one generation: a conversation of about 600 KB
// whose every message carries the generation, so a torn or mixed file shows.
namespace AgentStoreWriterSnapshot {

inline constexpr int kMessages = 100;

inline QString modelOf(int generation) { return QStringLiteral("model-%1").arg(generation); }

inline AgentConversationSnapshot of(int generation)
{
    return AgentTestRecords::markedSnapshot(QString::number(generation), kMessages, QString(2000, QChar(0x6570))); // 数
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
