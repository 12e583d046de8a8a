/*
 * Searches message groups for a query and tracks which match is current. Both the one-off search
 * and the find bar's refresh() go through matchesOf(), which differs only in where a group's text
 * comes from: built afresh, or taken from a cache that searchText() fills. Query and text are both
 * lower-cased, which makes the search ignore case. The matches and the index change together, so
 * move(), current() and counterText() read the result of the latest refresh() or clear().
 */
#include "agent/panel/agent_conversation_find.h"

#include <QSet>

namespace {

// Equal in what the search text is made of. A message the session left alone shares its
// text with the copy kept here, so the usual answer costs no comparison of contents.
bool sameSearchFields(const AgentChatMessage &a, const AgentChatMessage &b)
{
    if (a.id != b.id || !(a.content.isSharedWith(b.content) || a.content == b.content) || a.toolName != b.toolName
        || a.toolArguments != b.toolArguments || a.attachments.size() != b.attachments.size())
        return false;
    for (qsizetype i = 0; i < a.attachments.size(); ++i)
        if (a.attachments[i].name != b.attachments[i].name)
            return false;
    return true;
}

bool sameSearchFields(const QList<AgentChatMessage> &a, const QList<AgentChatMessage> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!sameSearchFields(a[i], b[i]))
            return false;
    return true;
}

QString searchNeedle(const QString &query) { return query.trimmed().toLower(); }

// The groups whose search text (as textOf gives it) holds the needle.
template<typename TextOf>
QList<AgentSearchMatch> matchesOf(const QList<QList<AgentChatMessage>> &groups, const QString &needle, TextOf textOf)
{
    // textOf may return a reference into the cache; it is used up before the next group's lookup,
    // which could insert an entry and move the others.
    QList<AgentSearchMatch> matches;
    for (qsizetype i = 0; i < groups.size(); ++i)
        if (textOf(groups[i]).contains(needle))
            matches.append({groups[i].first().id, int(i), int(groups.size())});
    return matches;
}

} // namespace

QString agentMessageGroupSearchText(const QList<AgentChatMessage> &group)
{
    QStringList pieces;
    for (const AgentChatMessage &message : group) {
        pieces << message.content;
        const QString tool = message.toolName.value_or(QString()).trimmed();
        if (!tool.isEmpty())
            pieces << tool;
        // Without this test, messages with null or empty arguments would add "null", "{}" or "[]"
        // to the text and match a query for those characters.
        if (!message.toolArguments.is_null() && !message.toolArguments.empty())
            pieces << QString::fromStdString(message.toolArguments.dump());
        for (const AgentAttachment &attachment : message.attachments)
            pieces << attachment.name;
    }
    // The line feed keeps pieces apart: content ending in "re" and a tool named "ad" do not
    // together match "read".
    return pieces.join(u'\n').toLower();
}

QList<AgentSearchMatch> agentSearchMatches(const QList<QList<AgentChatMessage>> &groups, const QString &query)
{
    const QString needle = searchNeedle(query);
    if (needle.isEmpty())
        return {};
    return matchesOf(groups, needle, agentMessageGroupSearchText);
}

bool AgentConversationFind::refresh(const QList<QList<AgentChatMessage>> &groups, const QString &query, bool keepCurrent)
{
    // Read before the matches are cleared below, since the id comes from the old list. The id is
    // kept rather than the index because groups added or removed ahead of it shift its position.
    std::optional<QString> kept;
    if (keepCurrent && !matches_.isEmpty())
        kept = current()->messageId;
    const QString needle = searchNeedle(query);
    matches_.clear();
    // A blank query would be contained in every text, so it gives no matches and also releases the
    // cached copies of the messages.
    if (needle.isEmpty()) {
        texts_.clear();
    } else {
        matches_ = matchesOf(groups, needle, [this](const QList<AgentChatMessage> &group) -> const QString & {
            return searchText(group);
        });
        // Every group has its entry now; more entries are groups that are gone.
        if (texts_.size() > groups.size()) {
            QSet<QString> ids;
            for (const QList<AgentChatMessage> &group : groups)
                ids.insert(group.first().id);
            texts_.removeIf([&ids](const auto &entry) { return !ids.contains(entry.key()); });
        }
    }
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

const QString &AgentConversationFind::searchText(const QList<AgentChatMessage> &group)
{
    // Each group needs at least one message, because its first id is the key. A key seen for the
    // first time gets an entry with an empty group, which the next test takes as not yet built.
    GroupText &known = texts_[group.first().id];
    if (known.group.isEmpty() || !sameSearchFields(known.group, group))
        known = GroupText{group, agentMessageGroupSearchText(group)};
    return known.text;
}

bool AgentConversationFind::move(int delta)
{
    if (matches_.isEmpty())
        return false;
    const int count = int(matches_.size());
    // The remainder of a negative number is negative in C++, so count is added before the second
    // remainder. Stepping back from the first of 3 matches: -1 % 3 is -1, plus 3 is 2, the last
    // match.
    index_ = ((index_ + delta) % count + count) % count;
    return true;
}

void AgentConversationFind::clear()
{
    matches_.clear();
    texts_.clear();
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
