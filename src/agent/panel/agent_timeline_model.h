#pragma once

#include "agent/panel/agent_timeline_segments.h"
#include "agent/timeline/agent_tool_approval_request.h"

#include "agent/panel/agent_attachment_chip_values.h"
#include "agent/panel/agent_keyed_list_model.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AgentChatSession;
class AgentMarkdownDocument;
class AgentProcessItemsModel;

// The timeline the message list shows: one row per segment of every message group, in
// order, keyed by the segment's id. A session change updates rows in place (only rows
// whose data changed are reported), so a streaming reply touches its own row alone and
// every view keeps its state. A process segment's steps are a model of their own
// (processItems), updated the same way.
class AgentTimelineModel : public AgentKeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool running READ running NOTIFY timelineChanged)
    Q_PROPERTY(int groupCount READ groupCount NOTIFY timelineChanged)
    Q_PROPERTY(bool tailShown READ tailShown NOTIFY timelineChanged)
    // The confirmation scope: the pending approval's call id and prompt ("" when none).
    Q_PROPERTY(QString pendingCallId READ pendingCallId NOTIFY timelineChanged)
    Q_PROPERTY(QString approvalPrompt READ approvalPrompt NOTIFY timelineChanged)

public:
    enum Role {
        SegmentIdRole = Qt::UserRole + 1,
        KindRole,        // "standalone" or "process"
        MessageRole,     // the first message's value
        MessageRoleNameRole, // the first message's role: "user", "assistant", ...
        ContentRole,     // the first message's content (a streaming reply's text)
        MessagesRole,    // the segment's message values
        LiveRole,
        StartedAtRole,   // milliseconds since the epoch; -1 when unknown
        EndedAtRole,     // milliseconds since the epoch; -1 while live
        GroupIndexRole,
        FirstInGroupRole,
        LastInGroupRole,
        UserGroupRole,
        PlanModeRole,    // the first message is a reply written in plan mode
        DraftingRole,    // the running turn writes this group and this is its last segment (a plan in the writing)
        AttachmentsRole, // the first message's attachments as chip values (AgentAttachmentChipValues)
        GroupLiveRole,   // the running turn writes this group
        TurnStartedAtRole,  // when the group's turn began (ms since the epoch); -1 when unknown
        TurnFinishedAtRole, // when the group ended (ms); -1 while live
        TurnTimeShownRole,  // the group's reply closes with the time its turn took
    };

    explicit AgentTimelineModel(QObject *parent = nullptr);
    ~AgentTimelineModel() override;

    QObject *session() const;
    void setSession(QObject *session);

    // For hosts without a session (and tests): the timeline of these messages.
    void setMessages(const QList<AgentChatMessage> &messages, bool running, const std::optional<AgentToolApprovalRequest> &pending = {});
    // The same from message values (agentChatMessageValue); a pending call id names the
    // tool call that waits for confirmation with this prompt.
    Q_INVOKABLE void showMessages(const QVariantList &values, bool running, const QString &pendingCallId = QString(),
                                  const QString &prompt = QString());

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool running() const { return running_; }
    int groupCount() const { return groupCount_; }
    bool tailShown() const;
    QString pendingCallId() const { return pendingCallId_; }
    QString approvalPrompt() const { return approvalPrompt_; }

    const QList<AgentTimelineSegment> &segments() const { return segments_; }

    // The steps of a process segment, kept while the segment exists; null otherwise.
    Q_INVOKABLE QObject *processItems(const QString &segmentId);
    // The blocks of a reply, kept while its segment exists and fed from here, so a
    // streaming reply's text never passes through the views' scripts; null for another
    // segment.
    Q_INVOKABLE QObject *markdownFor(const QString &segmentId);
    // The session's paused time so far, in milliseconds (0 without a session).
    Q_INVOKABLE double pausedMilliseconds() const;
    // The row of a group's first segment; -1 when there is no such group.
    Q_INVOKABLE int firstRowOfGroup(int groupIndex) const;
    Q_INVOKABLE void approve();
    Q_INVOKABLE void reject();

Q_SIGNALS:
    void sessionChanged();
    void timelineChanged();

private:
    struct Row {
        AgentTimelineSegment segment;
        int groupIndex = 0;
        bool firstInGroup = false;
        bool lastInGroup = false;
        bool userGroup = false;
        bool drafting = false;
        bool groupLive = false;
        std::optional<AgentDateTime> turnStartedAt;
        std::optional<AgentDateTime> turnFinishedAt;
        bool turnTimeShown = false;
        bool operator==(const Row &) const = default;
    };
    void refresh();
    void apply(QList<Row> rows);

    QPointer<AgentChatSession> session_;
    QList<QList<AgentChatMessage>> groups_; // the rows' groups, kept for the next regrouping
    QList<Row> rows_;
    QList<AgentTimelineSegment> segments_;
    QHash<QString, AgentProcessItemsModel *> processItems_;
    QHash<QString, AgentMarkdownDocument *> replies_;
    bool running_ = false;
    int groupCount_ = 0;
    bool lastGroupIsUser_ = false;
    QString pendingCallId_;
    QString approvalPrompt_;
    mutable AgentAttachmentChipValues chips_;
};
