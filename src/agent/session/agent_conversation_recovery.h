#pragma once

#include "agent/records/agent_model_message.h"
#include "agent/timeline/agent_chat_message.h"

#include <QList>
#include <QString>

#include <functional>

// Repairs a conversation that a crash, a kill or a stop left in the middle of a turn, so
// the history can be sent again (every tool call answered) and the user sees what broke.
namespace AgentConversationRecovery {

QString interruptedToolResult();   // the synthetic result of a call that never ran
QString interruptedTurnNotice();   // the notice closing a turn that never ended
QString compactionNote();          // the note of a running compaction
QString stoppedNotice();           // "已停止当前任务。"

// Gives every tool call of the history that no tool message answers a synthetic result,
// placed before the next message that is not a tool result. True when it changed anything.
bool repairDanglingToolHistory(QList<AgentModelMessage> &history);

// The dangling calls repaired, compaction notes removed, unfinished tool steps failed,
// and a notice added when the history ends inside a turn that shows no end. newId gives
// the notice's id. True when anything changed.
bool recoverInterruptedConversation(QList<AgentChatMessage> &messages, QList<AgentModelMessage> &history,
                                    const std::function<QString()> &newId);

} // namespace AgentConversationRecovery
