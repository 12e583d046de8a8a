#pragma once

#include "agent/timeline/agent_chat_message.h"

#include <QList>
#include <QString>

#include <optional>

// Conversation titles: the one derived from the timeline until a title is settled, and
// the cleaning of a generated (or fallback) title.
namespace AgentConversationTitles {

inline constexpr auto kNewConversation = "新对话";
inline constexpr auto kGatewayTitleModel = "vx-7.1-flint";

// Empty and the placeholder titles count as no title.
bool isDefaultTitle(const QString &title);

// The first user message's text (white space runs made one space), else its first
// attachment's name, else "新对话". No length limit.
QString derived(const QList<AgentChatMessage> &messages);

// The instruction given to the gateway model before the input to name.
QString generationPrompt();

// The first non-blank line of the input, without a leading "/plan ", cleaned.
QString fallback(const QString &text);

// requireJson: the model's answer must carry {"title": ...} and must not read like a
// chat reply; anything else gives the fallback.
QString sanitize(const QString &raw, const QString &fallbackTitle, bool requireJson = false);

std::optional<QString> extractJsonTitle(const QString &raw);

// Quotes, brackets, sentence marks and blanks removed from both ends.
QString trimEdgeCharacters(const QString &text);

} // namespace AgentConversationTitles
