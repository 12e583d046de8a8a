/*
 * Turns a chat's messages into list rows: messages are grouped, each group is cut into segments,
 * and each segment is a row keyed by its id. Updates from the session's signal and from
 * showMessages both end in setMessages, which keeps the rows of the leading groups that regrouping
 * reports as reused and builds the others anew. Models for a segment's steps or reply text are
 * created when first asked for, fed by later updates, and deleted once their segment's id is gone.
 * The timelineChanged signal comes last, when rows, summary values and these models agree.
 */
#include "agent/panel/agent_timeline_model.h"

#include "agent/panel/agent_message_values.h"
#include "agent/panel/agent_markdown_document.h"
#include "agent/panel/agent_process_items_model.h"
#include "agent/session/agent_chat_session.h"

#include <QSet>

#include <algorithm>

namespace {

// Whole milliseconds, so 1500999 microseconds give 1500. The result is a double because that is
// the number type of QML scripts, and -1 stands for no time.
double millisecondsOf(const std::optional<AgentDateTime> &time)
{
    return time ? double(time->microsecondsSinceEpoch() / 1000) : -1.0;
}

} // namespace

AgentTimelineModel::AgentTimelineModel(QObject *parent) : AgentKeyedListModel(parent) {}

AgentTimelineModel::~AgentTimelineModel() = default;

QObject *AgentTimelineModel::session() const
{
    return session_.data();
}

void AgentTimelineModel::setSession(QObject *session)
{
    // An object of another class becomes null here and counts as no session.
    auto *chat = qobject_cast<AgentChatSession *>(session);
    if (chat == session_)
        return;
    // Otherwise the former session's changes would still trigger refreshes.
    if (session_)
        disconnect(session_, nullptr, this, nullptr);
    session_ = chat;
    if (session_)
        connect(session_, &AgentChatSession::changed, this, &AgentTimelineModel::refresh);
    Q_EMIT sessionChanged();
    // Shows the new session's messages at once instead of waiting for its next change.
    refresh();
}

void AgentTimelineModel::refresh()
{
    if (!session_) {
        setMessages({}, false);
        return;
    }
    setMessages(session_->messages(), session_->isRunning(), session_->pendingApproval());
}

// Works in three steps: copy the kept rows, build rows for the remaining groups, then bring the
// segment list and the child models in line. With five groups of which three are reused, groups 0
// to 2 keep their rows and only 3 and 4 are segmented again.
void AgentTimelineModel::setMessages(const QList<AgentChatMessage> &messages, bool running,
                                     const std::optional<AgentToolApprovalRequest> &pending)
{
    qsizetype reused = 0;
    const QList<QList<AgentChatMessage>> groups = regroupAgentMessages(groups_, messages, reused);
    QList<Row> rows;
    // A kept group was not the last one and is not now (unless a prompt, never live): its
    // rows stand as they are.
    for (const Row &row : std::as_const(rows_)) {
        // Rows stand in group order, so the first one past the kept groups ends the copying.
        if (row.groupIndex >= reused)
            break;
        rows.append(row);
    }
    for (qsizetype a = reused; a < groups.size(); ++a) {
        const QList<AgentChatMessage> &group = groups[a];
        const bool userGroup = group.first().role == AgentMessageRole::user;
        // A group is live while the turn writes it; a user group is the turn's prompt.
        const bool live = running && a == groups.size() - 1 && !userGroup;
        // A live group has no end yet; any other ends with its last message.
        const std::optional<AgentDateTime> finishedAt =
            live ? std::nullopt : std::optional<AgentDateTime>(group.last().createdAt);
        const std::optional<AgentDateTime> turnStartedAt = agentTurnStartOf(groups, a);
        const QList<AgentTimelineSegment> segments = groupAgentTimelineMessages(group, live, finishedAt, turnStartedAt);
        // A reply closes with the time its turn took, unless it is only compaction notes.
        const bool onlyCompaction = std::all_of(group.begin(), group.end(), [](const AgentChatMessage &message) {
            return isAgentCompactionNote(message);
        });
        // The turn's start must be known too, as there is no duration without it.
        const bool turnTimeShown = !userGroup && turnStartedAt && !onlyCompaction;
        for (qsizetype s = 0; s < segments.size(); ++s) {
            const bool last = s == segments.size() - 1;
            // In a live group of three segments, only the first row is marked as first, and only
            // the third is both last and drafting.
            rows.append(Row{segments[s], int(a), s == 0, last, userGroup, live && last, live, turnStartedAt, finishedAt,
                            turnTimeShown});
        }
    }

    // These are set ahead of moveRows, so a view that reacts to a row change already reads the new
    // values.
    groups_ = groups;
    running_ = running;
    groupCount_ = int(groups.size());
    lastGroupIsUser_ = !groups.isEmpty() && groups.last().first().role == AgentMessageRole::user;
    pendingCallId_ = pending ? pending->call.id : QString();
    approvalPrompt_ = pending ? pending->prompt : QString();

    // The kept groups' rows, their steps and their replies are as they were; only the
    // rows after them are looked at, and only their former ids can have gone.
    QSet<QString> formerTail;
    // Collected before moveRows, which replaces the rows these ids come from.
    for (const Row &row : std::as_const(rows_))
        if (row.groupIndex >= reused)
            formerTail.insert(row.segment.id);
    moveRows(rows_, std::move(rows), [](const Row &row) { return row.segment.id; });
    qsizetype first = 0;
    while (first < rows_.size() && rows_[first].groupIndex < reused)
        ++first;
    // segments_ runs parallel to rows_. If four rows were kept and there are now six, the list is
    // cut to four and two are appended.
    segments_.resize(first);
    for (qsizetype i = first; i < rows_.size(); ++i) {
        const Row &row = rows_[i];
        segments_.append(row.segment);
        // Ids that are still present are struck off, and the rest are gone: a former tail b, c, d
        // against a new b, d, e leaves c.
        formerTail.remove(row.segment.id);
        // Null when nobody has asked for this segment's steps, so nothing is built for rows no
        // view has opened.
        if (AgentProcessItemsModel *items = processItems_.value(row.segment.id))
            items->setMessages(row.segment.messages);
        if (AgentMarkdownDocument *reply = replies_.value(row.segment.id))
            reply->setText(row.segment.messages.first().content);
    }
    // Taken out of the hash first, so later lookups cannot return the object, and deleted later
    // because a view may still be using it in the current event. The lambda is generic to serve
    // both hashes.
    const auto prune = [&formerTail](auto &owned) {
        for (const QString &id : std::as_const(formerTail))
            if (auto *gone = owned.take(id))
                gone->deleteLater();
    };
    prune(processItems_);
    prune(replies_);
    Q_EMIT timelineChanged();
}

void AgentTimelineModel::showMessages(const QVariantList &values, bool running, const QString &pendingCallId,
                                      const QString &prompt)
{
    // The session is the source of the rows while there is one, and its next change would
    // overwrite these.
    if (session_)
        return;
    QList<AgentChatMessage> messages;
    for (const QVariant &value : values)
        messages.append(agentChatMessageFromValue(value.toMap()));
    std::optional<AgentToolApprovalRequest> pending;
    // Only the id and the prompt are filled in, as setMessages reads nothing else of the request.
    if (!pendingCallId.isEmpty()) {
        pending.emplace();
        pending->call.id = pendingCallId;
        pending->prompt = prompt;
    }
    setMessages(messages, running, pending);
}

// A prompt alone shows the tail only while the turn runs; after a reply it is shown either way. An
// empty timeline has none, even when running.
bool AgentTimelineModel::tailShown() const
{
    return groupCount_ > 0 && (running_ || !lastGroupIsUser_);
}

// Repeated calls return the same object, so a view that is created again finds the same steps.
QObject *AgentTimelineModel::processItems(const QString &segmentId)
{
    if (AgentProcessItemsModel *existing = processItems_.value(segmentId))
        return existing;
    for (const AgentTimelineSegment &segment : std::as_const(segments_)) {
        if (segment.id != segmentId || segment.kind != AgentTimelineSegment::Kind::process)
            continue;
        // Being a child of this model gives it an owner and keeps the QML engine from collecting
        // it.
        auto *items = new AgentProcessItemsModel(this);
        items->setMessages(segment.messages);
        processItems_.insert(segmentId, items);
        return items;
    }
    return nullptr;
}

// Works like processItems, but only for a standalone segment whose first message is the
// assistant's; a user's prompt gets null.
QObject *AgentTimelineModel::markdownFor(const QString &segmentId)
{
    if (AgentMarkdownDocument *existing = replies_.value(segmentId))
        return existing;
    for (const AgentTimelineSegment &segment : std::as_const(segments_)) {
        if (segment.id != segmentId || segment.kind != AgentTimelineSegment::Kind::standalone
            || segment.messages.first().role != AgentMessageRole::assistant)
            continue;
        auto *reply = new AgentMarkdownDocument(this);
        reply->setText(segment.messages.first().content);
        replies_.insert(segmentId, reply);
        return reply;
    }
    return nullptr;
}

double AgentTimelineModel::pausedMilliseconds() const
{
    return session_ ? double(session_->pausedDuration().count()) : 0.0;
}

void AgentTimelineModel::approve()
{
    if (session_)
        session_->approveTool();
}

// Like approve, does nothing without a session, as when the rows come from showMessages.
void AgentTimelineModel::reject()
{
    if (session_)
        session_->rejectTool();
}

int AgentTimelineModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent has none.
    return parent.isValid() ? 0 : int(rows_.size());
}

// Many roles read the segment's first message, so a segment must hold at least one.
QVariant AgentTimelineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const Row &row = rows_[index.row()];
    const AgentTimelineSegment &segment = row.segment;
    switch (role) {
    case SegmentIdRole: return segment.id;
    case KindRole:
        return segment.kind == AgentTimelineSegment::Kind::process ? QStringLiteral("process")
                                                                    : QStringLiteral("standalone");
    case MessageRole: return agentChatMessageValue(segment.messages.first());
    case MessageRoleNameRole: return agentMessageRoleName(segment.messages.first().role);
    case ContentRole: return segment.messages.first().content;
    // The whole list is converted on each read, which costs more than the other roles for a long
    // segment.
    case MessagesRole: {
        QVariantList values;
        for (const AgentChatMessage &message : segment.messages)
            values.append(agentChatMessageValue(message));
        return values;
    }
    // About this segment alone; GroupLiveRole covers the whole group, so the two can differ within
    // one reply.
    case LiveRole: return segment.live;
    case StartedAtRole: return millisecondsOf(segment.startedAt);
    case EndedAtRole: return millisecondsOf(segment.endedAt);
    case GroupIndexRole: return row.groupIndex;
    case FirstInGroupRole: return row.firstInGroup;
    case LastInGroupRole: return row.lastInGroup;
    case UserGroupRole: return row.userGroup;
    case PlanModeRole:
        return segment.messages.first().planMode && segment.messages.first().role == AgentMessageRole::assistant;
    case DraftingRole: return row.drafting;
    case AttachmentsRole: return chips_.valuesOf(segment.messages.first().attachments);
    case GroupLiveRole: return row.groupLive;
    case TurnStartedAtRole: return millisecondsOf(row.turnStartedAt);
    case TurnFinishedAtRole: return millisecondsOf(row.turnFinishedAt);
    case TurnTimeShownRole: return row.turnTimeShown;
    default: return {};
    }
}

// Delegates bind to these names, so a renamed one breaks them only at run time. Some differ from
// their role: KindRole is segmentKind and MessageRoleNameRole is messageRole.
QHash<int, QByteArray> AgentTimelineModel::roleNames() const
{
    return {{SegmentIdRole, "segmentId"}, {KindRole, "segmentKind"}, {MessageRole, "message"},
            {MessageRoleNameRole, "messageRole"}, {ContentRole, "content"},
            {MessagesRole, "messages"}, {LiveRole, "live"}, {StartedAtRole, "startedAt"},
            {EndedAtRole, "endedAt"}, {GroupIndexRole, "groupIndex"}, {FirstInGroupRole, "firstInGroup"}, {LastInGroupRole, "lastInGroup"},
            {UserGroupRole, "userGroup"}, {PlanModeRole, "planMode"},
            {DraftingRole, "drafting"}, {AttachmentsRole, "attachments"}, {GroupLiveRole, "groupLive"},
            {TurnStartedAtRole, "turnStartedAt"}, {TurnFinishedAtRole, "turnFinishedAt"},
            {TurnTimeShownRole, "turnTimeShown"}};
}

// Rows are in group order, so the first match is the group's first segment. A group that yielded
// no segments also gives -1.
int AgentTimelineModel::firstRowOfGroup(int groupIndex) const
{
    for (qsizetype i = 0; i < rows_.size(); ++i)
        if (rows_[i].groupIndex == groupIndex)
            return int(i);
    return -1;
}
