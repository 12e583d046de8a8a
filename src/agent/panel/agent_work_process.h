#pragma once

#include "agent/timeline/agent_chat_message.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

// The inside of a work-process card: two or more consecutive file reads fold into one
// read group, every other step is shown by itself; and the card's running time.
namespace AgentWorkProcess {

struct DisplayItem {
    enum class Kind { message, readGroup };
    Kind kind = Kind::message;
    QList<AgentChatMessage> messages; // one for a message, two or more for a read group

    bool operator==(const DisplayItem &) const = default;
};

QList<DisplayItem> displayItems(const QList<AgentChatMessage> &messages);

// A read group's status: failed when any failed, else awaiting approval when any waits,
// else running when any runs, else completed.
AgentToolStatus readGroupStatus(const QList<AgentChatMessage> &messages);

// "12 秒", "1 分钟", "1 分 05 秒", "1 小时", "1 小时 1 分"; at least one second.
QString formatDuration(std::chrono::milliseconds duration);

// Elapsed time of a run: to now less the paused time while running, else to its end
// (or its start when it has none); zero when the end lies before the start.
std::chrono::milliseconds elapsed(const AgentDateTime &startedAt, const std::optional<AgentDateTime> &endedAt,
                                  bool running, const AgentDateTime &now, std::chrono::milliseconds paused);

// The label, a blank and the duration; the duration alone for an empty label.
QString timerText(const QString &label, std::chrono::milliseconds elapsed);

} // namespace AgentWorkProcess
