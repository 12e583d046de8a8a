#pragma once

#include "agent/timeline/agent_chat_message.h"

#include <QList>
#include <QString>

#include <optional>

// The timeline's shape: message groups (each user message alone, each run of other
// messages together) and, inside a group, segments: a run of process messages
// (reasoning and tool steps) folds into one work-process card, every other message
// stands alone.
struct AgentTimelineSegment {
    enum class Kind { standalone, process };

    Kind kind = Kind::standalone;
    // The first message's id: it keys the segment's view, so the view keeps its state
    // while the run grows.
    QString id;
    QList<AgentChatMessage> messages; // one for a standalone segment
    bool live = false;
    std::optional<AgentDateTime> startedAt;
    std::optional<AgentDateTime> endedAt; // none while live

    bool operator==(const AgentTimelineSegment &) const = default;
};

// A tool name trimmed, lower-cased and kept to a-z and 0-9 ("Image_Generation" ->
// "imagegeneration").
QString agentFoldedToolName(const std::optional<QString> &name);

// Reasoning, and tool steps other than image generation (whose pictures stand alone).
bool isAgentProcessMessage(const AgentChatMessage &message);

// The session's note of a context compaction: "正在压缩上下文" or "已压缩上下文".
bool isAgentCompactionNote(const AgentChatMessage &message);

// Each user message alone, each run of consecutive other messages one group.
QList<QList<AgentChatMessage>> groupAgentMessages(const QList<AgentChatMessage> &messages);

// The same grouping, keeping the leading groups of an earlier one that are still whole
// and unchanged (shared, not copied), so a reply streaming into a long conversation
// regroups its own group only. reused: how many groups were kept.
QList<QList<AgentChatMessage>> regroupAgentMessages(const QList<QList<AgentChatMessage>> &previous,
                                                    const QList<AgentChatMessage> &messages, qsizetype &reused);

// The segments of one group. live: the running turn is writing this group; finishedAt:
// the group's end (none while live); turnStartedAt: when the user message that started
// the turn was written (none when unknown).
QList<AgentTimelineSegment> groupAgentTimelineMessages(const QList<AgentChatMessage> &group, bool live,
                                                       const std::optional<AgentDateTime> &finishedAt,
                                                       const std::optional<AgentDateTime> &turnStartedAt);

// The time the turn of group `index` started: the createdAt of the nearest earlier user
// message that was not queued into a running turn. None for a user group, the first
// group, or a group that does not follow a user group.
std::optional<AgentDateTime> agentTurnStartOf(const QList<QList<AgentChatMessage>> &groups, qsizetype index);
