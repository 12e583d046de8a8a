#pragma once

#include "agent/timeline/agent_chat_message.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// One match of a find in the conversation: the matching group's first message id, its
// position and the number of groups when the find ran.
struct AgentSearchMatch {
    QString messageId;
    int groupIndex = 0;
    int groupCount = 0;
    bool operator==(const AgentSearchMatch &) const = default;
};

// The lower-cased text a find looks in: per message its content, its trimmed tool name,
// its tool arguments as JSON and its attachment names, joined by line feeds.
QString agentMessageGroupSearchText(const QList<AgentChatMessage> &group);

// The groups whose search text holds the trimmed, lower-cased query; none for a blank one.
QList<AgentSearchMatch> agentSearchMatches(const QList<QList<AgentChatMessage>> &groups, const QString &query);

// The find bar's matches and current match. refresh() keeps the current match by its
// message id when asked and still there, else takes the first; it answers whether the
// current match is to be revealed (not when it was kept, so output streaming into a
// matched group does not move the view). It keeps each group's search text until the
// group changes, so a reply streaming into a long conversation costs one group's text.
class AgentConversationFind {
public:
    bool refresh(const QList<QList<AgentChatMessage>> &groups, const QString &query, bool keepCurrent);
    // Steps with wrap-around; false without matches.
    bool move(int delta);
    void clear();

    const QList<AgentSearchMatch> &matches() const { return matches_; }
    int index() const { return index_; }
    std::optional<AgentSearchMatch> current() const;
    // "2/3", or "0/0" without matches.
    QString counterText() const;

private:
    struct GroupText {
        QList<AgentChatMessage> group;
        QString text;
    };
    const QString &searchText(const QList<AgentChatMessage> &group);

    QList<AgentSearchMatch> matches_;
    int index_ = 0;
    QHash<QString, GroupText> texts_; // by the group's first message id
};
