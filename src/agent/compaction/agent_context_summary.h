#pragma once

#include <QString>

// A summary message is a system message whose content starts with this marker.
inline constexpr auto kAgentContextSummaryMarker = "[OrvexDeck context summary]";

bool isAgentContextSummary(const QString &content);

// The inner text of the first <summary> block, or else the text without its
// <analysis> blocks; trimmed, tags in any letter case.
QString formatAgentContextSummary(const QString &reply);

// The content of the summary message that replaces the summarised history.
QString agentContextSummaryContent(const QString &summary);
