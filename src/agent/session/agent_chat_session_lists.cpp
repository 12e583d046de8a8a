// The session's lists as plain QML values for the agent panel.
#include "agent/session/agent_chat_session.h"

#include <QVariantMap>

// Turns the session's messages, to-dos, conversations and background tasks into lists of plain
// values that QML can read. Each call builds a new list from the current state, so a panel sees a
// change only when it reads the property again after changed(). Nothing here alters the session.
QVariantList AgentChatSession::messageList() const
{
    QVariantList list;
    for (const AgentChatMessage &message : messages_)
        list.append(agentChatMessageValue(message));
    return list;
}

QVariantList AgentChatSession::todoList() const
{
    QVariantList list;
    for (const AgentTodoItem &item : todos_) {
        // The status word is taken from the item's own JSON form, so there is no second table to
        // keep in step; a missing status gives an empty string.
        const auto json = item.toJson();
        list.append(QVariantMap{{QStringLiteral("content"), item.content},
                                {QStringLiteral("status"), QString::fromStdString(json.value("status", std::string()))}});
    }
    return list;
}

QVariantList AgentChatSession::conversationList() const
{
    QVariantList list;
    for (const AgentConversationSummary &summary : conversations()) {
        list.append(QVariantMap{{QStringLiteral("id"), summary.id},
                                {QStringLiteral("title"), summary.title},
                                {QStringLiteral("preview"), summary.preview},
                                {QStringLiteral("updatedAt"), summary.updatedAt.toIso8601()},
                                {QStringLiteral("workingDirectory"), summary.workingDirectory}});
    }
    return list;
}

QVariantList AgentChatSession::backgroundTaskList() const
{
    // Indexed by the numeric value of the status, so the order must match
    // AgentBackgroundTaskStatus: value 1 reads "completed". A new status needs an entry here.
    static const char *const statuses[] = {"running", "completed", "failed", "stopped"};
    QVariantList list;
    for (const AgentBackgroundTask &task : backgroundTasks_) {
        // A task without an exit code gets an invalid QVariant, which QML sees as undefined and
        // can tell from exit code 0.
        list.append(QVariantMap{{QStringLiteral("id"), task.id},
                                {QStringLiteral("command"), task.command},
                                {QStringLiteral("status"), QString::fromLatin1(statuses[int(task.status)])},
                                {QStringLiteral("output"), task.output},
                                {QStringLiteral("exitCode"), task.exitCode ? QVariant(*task.exitCode) : QVariant()}});
    }
    return list;
}
