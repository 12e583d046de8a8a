/*
 * Turns a flat list of chat messages into the nested shape a timeline draws. Messages are first
 * split into groups, with user messages as the borders, and a group is then split into segments by
 * asking of each message whether it is a process step. The regrouping function gives the same
 * result as grouping from scratch, but compares against an earlier result and rebuilds only the
 * tail. The functions keep no state, and they rely on no group being empty, because they read a
 * group's first message unchecked.
 */
#include "agent/panel/agent_timeline_segments.h"

// Filtering runs after lower-casing, so "Read_File" becomes "readfile". A missing name and a name
// without ASCII letters or digits both give "", which callers cannot tell apart.
QString agentFoldedToolName(const std::optional<QString> &name)
{
    if (!name)
        return {};
    QString folded;
    for (const QChar c : name->trimmed().toLower())
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            folded += c;
    return folded;
}

bool isAgentProcessMessage(const AgentChatMessage &message)
{
    switch (message.role) {
    case AgentMessageRole::reasoning: return true;
    // A tool message without a name folds to "", so it counts as a process step.
    case AgentMessageRole::tool: return agentFoldedToolName(message.toolName) != u"imagegeneration";
    default: return false;
    }
}

bool isAgentCompactionNote(const AgentChatMessage &message)
{
    const QString content = message.content.trimmed();
    // The role is tested too, so a user who types the same words does not produce a note.
    return message.role == AgentMessageRole::system
        && (content == QStringLiteral("正在压缩上下文") || content == QStringLiteral("已压缩上下文"));
}

QList<QList<AgentChatMessage>> groupAgentMessages(const QList<AgentChatMessage> &messages)
{
    QList<QList<AgentChatMessage>> groups;
    for (const AgentChatMessage &message : messages) {
        const bool user = message.role == AgentMessageRole::user;
        // A new group starts at a user message and right after one. The isEmpty() test must come
        // before last(), which needs an element.
        if (user || groups.isEmpty() || groups.last().first().role == AgentMessageRole::user)
            groups.append(QList<AgentChatMessage>{message});
        else
            groups.last().append(message);
    }
    return groups;
}

namespace {

// Equal messages; one the session left alone shares its texts with the earlier copy, so
// the usual answer compares no text.
bool sameText(const QString &a, const QString &b)
{
    return a.isSharedWith(b) || a == b;
}

// Every field listed here decides whether an old group may be kept. A field left out could change
// without the timeline showing it.
bool sameMessage(const AgentChatMessage &a, const AgentChatMessage &b)
{
    return sameText(a.id, b.id) && a.role == b.role && sameText(a.content, b.content) && a.createdAt == b.createdAt
        && a.toolName == b.toolName && a.toolStatus == b.toolStatus && a.toolCallId == b.toolCallId
        && a.isError == b.isError && a.planMode == b.planMode && a.queuedMidRun == b.queuedMidRun
        && a.attachments == b.attachments && a.toolArguments == b.toolArguments;
}

} // namespace

// Walks the old groups and the new messages side by side and stops at the first group that no
// longer fits. For old groups [u1] [a1 a2] [u2] [a3] and messages u1 a1 a2 u2 a3 a4, the first
// three are kept, reused is 3, next is 4, and a3 a4 are grouped anew.
QList<QList<AgentChatMessage>> regroupAgentMessages(const QList<QList<AgentChatMessage>> &previous,
                                                    const QList<AgentChatMessage> &messages, qsizetype &reused)
{
    QList<QList<AgentChatMessage>> groups;
    qsizetype next = 0; // the first message not in a kept group
    // The earlier last group may grow, so it is always made again.
    for (reused = 0; reused + 1 < previous.size(); ++reused) {
        const QList<AgentChatMessage> &group = previous[reused];
        const qsizetype end = next + group.size();
        // Fewer messages than before: this check keeps the index next + i below within range.
        if (end > messages.size())
            break;
        bool same = true;
        for (qsizetype i = 0; same && i < group.size(); ++i)
            same = sameMessage(group[i], messages[next + i]);
        // An agent group ends only where a user message follows.
        if (!same || (group.first().role != AgentMessageRole::user
                      && (end == messages.size() || messages[end].role != AgentMessageRole::user)))
            break;
        groups.append(group);
        next = end;
    }
    // Appends the new groups one by one, not as a nested list. With no messages left it adds
    // nothing.
    groups.append(groupAgentMessages(messages.mid(next)));
    return groups;
}

// A run takes its times from its neighbours in the group. In [reasoning, tool, answer] the run
// covers the first two, starts at turnStartedAt and ends when the answer was created; it is not
// live even in a live group, since the answer already follows it.
QList<AgentTimelineSegment> groupAgentTimelineMessages(const QList<AgentChatMessage> &group, bool live,
                                                       const std::optional<AgentDateTime> &finishedAt,
                                                       const std::optional<AgentDateTime> &turnStartedAt)
{
    QList<AgentTimelineSegment> segments;
    qsizetype i = 0;
    while (i < group.size()) {
        if (!isAgentProcessMessage(group[i])) {
            AgentTimelineSegment alone;
            alone.id = group[i].id;
            alone.messages = {group[i]};
            segments.append(std::move(alone));
            ++i;
            continue;
        }
        // j ends one past the run, so j - i is its length and j == group.size() means that nothing
        // follows it yet.
        qsizetype j = i + 1;
        while (j < group.size() && isAgentProcessMessage(group[j]))
            ++j;
        AgentTimelineSegment run;
        run.kind = AgentTimelineSegment::Kind::process;
        run.id = group[i].id;
        run.messages = group.mid(i, j - i);
        run.live = live && j == group.size();
        // The run began when the message before it was written.
        run.startedAt = i == 0 ? turnStartedAt.value_or(group[i].createdAt) : group[i - 1].createdAt;
        // Without a following message the end is finishedAt, or failing that the creation time of
        // the run's own last message.
        if (!run.live)
            run.endedAt = j < group.size() ? group[j].createdAt : finishedAt.value_or(group[j - 1].createdAt);
        segments.append(std::move(run));
        i = j;
    }
    return segments;
}

// Walks back over user messages that were queued into a running turn until it meets the one that
// began it. With [u1] [a1] [u2, queued] [a2] and index 3, u2 is noted first, a1 is skipped, and u1
// gives the answer.
std::optional<AgentDateTime> agentTurnStartOf(const QList<QList<AgentChatMessage>> &groups, qsizetype index)
{
    if (index <= 0 || index >= groups.size() || groups[index].first().role == AgentMessageRole::user
        || groups[index - 1].first().role != AgentMessageRole::user)
        return std::nullopt;
    std::optional<AgentDateTime> start;
    for (qsizetype a = index - 1; a >= 0; --a) {
        const AgentChatMessage &first = groups[a].first();
        if (first.role != AgentMessageRole::user)
            continue;
        // Set before the queued test, so if every earlier user message was queued, the earliest of
        // them is still returned.
        start = first.createdAt;
        if (!first.queuedMidRun)
            break;
    }
    return start;
}
