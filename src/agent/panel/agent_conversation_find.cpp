#include "agent/panel/agent_conversation_find.h"

QString agentMessageGroupSearchText(const QList<AgentChatMessage> &group)
{
    QStringList pieces;
    for (const AgentChatMessage &message : group) {
        pieces << message.content;
        const QString tool = message.toolName.value_or(QString()).trimmed();
        if (!tool.isEmpty())
            pieces << tool;
        if (!message.toolArguments.is_null() && !message.toolArguments.empty())
            pieces << QString::fromStdString(message.toolArguments.dump());
        for (const AgentAttachment &attachment : message.attachments)
            pieces << attachment.name;
    }
    return pieces.join(u'\n').toLower();
}

QList<AgentSearchMatch> agentSearchMatches(const QList<QList<AgentChatMessage>> &groups, const QString &query)
{
    const QString needle = query.trimmed().toLower();
    QList<AgentSearchMatch> matches;
    if (needle.isEmpty())
        return matches;
    for (qsizetype i = 0; i < groups.size(); ++i)
        if (agentMessageGroupSearchText(groups[i]).contains(needle))
            matches.append({groups[i].first().id, int(i), int(groups.size())});
    return matches;
}

bool AgentConversationFind::refresh(const QList<QList<AgentChatMessage>> &groups, const QString &query, bool keepCurrent)
{
    std::optional<QString> kept;
    if (keepCurrent && !matches_.isEmpty())
        kept = current()->messageId;
    matches_ = agentSearchMatches(groups, query);
    index_ = 0;
    if (kept) {
        for (qsizetype i = 0; i < matches_.size(); ++i)
            if (matches_[i].messageId == *kept) {
                index_ = int(i);
                return false;
            }
    }
    return !matches_.isEmpty();
}

bool AgentConversationFind::move(int delta)
{
    if (matches_.isEmpty())
        return false;
    const int count = int(matches_.size());
    index_ = ((index_ + delta) % count + count) % count;
    return true;
}

void AgentConversationFind::clear()
{
    matches_.clear();
    index_ = 0;
}

std::optional<AgentSearchMatch> AgentConversationFind::current() const
{
    if (matches_.isEmpty())
        return std::nullopt;
    return matches_[std::min<qsizetype>(index_, matches_.size() - 1)];
}

QString AgentConversationFind::counterText() const
{
    if (matches_.isEmpty())
        return QStringLiteral("0/0");
    return QString::number(index_ + 1) + u'/' + QString::number(matches_.size());
}
