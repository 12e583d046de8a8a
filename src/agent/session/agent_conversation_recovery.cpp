/*
 * Closes the loose ends of a broken-off turn in two parallel records, the model history and the
 * visible messages, both changed in place. Recovery repairs the history first, judges from its
 * last entry whether the turn was unfinished, then cleans up the messages and adds a notice if
 * they show no end. The texts also serve as data: the compaction note is found again by exact
 * comparison.
 */
#include "agent/session/agent_conversation_recovery.h"

#include <utility>
#include <vector>

namespace AgentConversationRecovery {

QString interruptedToolResult() { return QStringLiteral("上次任务在完成前中断，此工具没有返回结果。"); }
QString interruptedTurnNotice() { return QStringLiteral("上次任务在完成前中断，可以将原始输入恢复到输入框后重试。"); }
QString compactionNote() { return QStringLiteral("正在压缩上下文"); }
QString stoppedNotice() { return QStringLiteral("已停止当前任务。"); }

bool repairDanglingToolHistory(QList<AgentModelMessage> &history)
{
    QList<AgentModelMessage> rebuilt;
    std::vector<std::pair<QString, QString>> open; // call id, tool name, in opening order
    bool inserted = false;
    // For calls A and B followed by a result for A and then a user message, B is still open here
    // and gets its synthetic result before that user message.
    const auto closeOpen = [&] {
        for (const auto &[id, name] : open) {
            AgentModelMessage synthetic;
            synthetic.role = QStringLiteral("tool");
            synthetic.content = interruptedToolResult();
            synthetic.toolCallId = id;
            synthetic.name = name;
            rebuilt.append(synthetic);
            inserted = true;
        }
        open.clear();
    };
    for (const AgentModelMessage &message : history) {
        if (message.role == QStringLiteral("tool")) {
            rebuilt.append(message);
            const QString id = message.toolCallId.value_or(QString());
            std::erase_if(open, [&](const auto &entry) { return entry.first == id; });
            continue;
        }
        closeOpen();
        rebuilt.append(message);
        if (message.role == QStringLiteral("assistant")) {
            for (const AgentToolCall &call : message.toolCalls) {
                // An id repeated within one message stays open once, so it gets one synthetic
                // result.
                std::erase_if(open, [&](const auto &entry) { return entry.first == call.id; });
                open.emplace_back(call.id, call.name);
            }
        }
    }
    closeOpen();
    if (inserted)
        history = std::move(rebuilt);
    return inserted;
}

namespace {

// A final tool result counts as unfinished too, because the model has not yet responded to it.
bool endsWithUnfinishedTurn(const QList<AgentModelMessage> &history)
{
    if (history.isEmpty())
        return false;
    const AgentModelMessage &last = history.last();
    return last.role == QStringLiteral("user") || last.role == QStringLiteral("tool") ||
           (last.role == QStringLiteral("assistant") && !last.toolCalls.isEmpty());
}

bool latestTurnHasTerminalMessage(const QList<AgentChatMessage> &messages)
{
    qsizetype lastUser = -1;
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        if (messages[i].role == AgentMessageRole::user) {
            lastUser = i;
            break;
        }
    }
    if (lastUser < 0)
        return false;
    for (qsizetype i = lastUser + 1; i < messages.size(); ++i) {
        // The literal must remain a prefix of stoppedNotice, or stopped turns would be reported as
        // interrupted.
        if (messages[i].isError || messages[i].content.startsWith(QStringLiteral("已停止当前任务")))
            return true;
    }
    return false;
}

} // namespace

bool recoverInterruptedConversation(QList<AgentChatMessage> &messages, QList<AgentModelMessage> &history,
                                    const std::function<QString()> &newId)
{
    bool changed = repairDanglingToolHistory(history);
    // The repair does not hide an unfinished turn: open calls at the end have gained tool results,
    // which count as unfinished as well.
    const bool unfinished = endsWithUnfinishedTurn(history);

    const qsizetype before = messages.size();
    messages.removeIf([](const AgentChatMessage &message) {
        return message.role == AgentMessageRole::system && message.content == compactionNote();
    });
    changed = changed || messages.size() != before;

    for (AgentChatMessage &message : messages) {
        if (message.role != AgentMessageRole::tool || !message.toolStatus)
            continue;
        if (*message.toolStatus != AgentToolStatus::running && *message.toolStatus != AgentToolStatus::awaitingApproval)
            continue;
        AgentChatMessage::Changes changes;
        changes.toolStatus = AgentToolStatus::failed;
        if (message.content.trimmed().isEmpty())
            changes.content = interruptedToolResult();
        message = message.copyWith(changes);
        changed = true;
    }

    if (unfinished && !latestTurnHasTerminalMessage(messages)) {
        AgentChatMessage notice;
        notice.id = newId();
        notice.role = AgentMessageRole::system;
        notice.content = interruptedTurnNotice();
        notice.createdAt = AgentDateTime::now();
        // Also marks the turn as ended for latestTurnHasTerminalMessage, so recovering again adds
        // no second notice.
        notice.isError = true;
        messages.append(notice);
        changed = true;
    }
    return changed;
}

} // namespace AgentConversationRecovery
