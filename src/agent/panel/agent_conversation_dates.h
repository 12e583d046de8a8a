#pragma once

#include "agent/records/agent_date_time.h"
#include "agent/stores/agent_conversation_summary.h"

#include <QDateTime>
#include <QString>

// The words of a conversation row, in local time against `now` (a clock the caller
// owns): "09:05" today, "昨天" yesterday, "3月5日" earlier this year, "2025/12/31" in
// another year; a time ahead of today (a clock set back) reads like another day of its
// year, never "昨天".
QString agentConversationDateText(const AgentDateTime &time, const QDateTime &now);

// The row's detail line: the working folder's last component (the root reads "/"), the
// trimmed preview and the date, those present joined by " · ".
QString agentConversationDetailLine(const AgentConversationSummary &summary, const QDateTime &now);
