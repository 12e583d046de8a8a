/*
 * Turns a run's messages into display rows and derives the status and time texts shown with them.
 * The functions are pure and share no state, so they can be called in any order. timerText()
 * builds on formatDuration() and takes a duration such as elapsed() returns.
 */
#include "agent/panel/agent_work_process.h"

#include "agent/panel/agent_tool_presentation.h"

#include <algorithm>

namespace AgentWorkProcess {

QList<DisplayItem> displayItems(const QList<AgentChatMessage> &messages)
{
    QList<DisplayItem> items;
    qsizetype i = 0;
    while (i < messages.size()) {
        if (!AgentToolPresentation::isReadTool(messages[i])) {
            items.append(DisplayItem{DisplayItem::Kind::message, {messages[i]}});
            ++i;
            continue;
        }
        // j runs to the first message that is not a read. For read, read, edit, read the result is
        // a group of two, the edit, and a plain message for the last read, since one read makes no
        // group.
        qsizetype j = i + 1;
        while (j < messages.size() && AgentToolPresentation::isReadTool(messages[j]))
            ++j;
        const auto kind = j - i >= 2 ? DisplayItem::Kind::readGroup : DisplayItem::Kind::message;
        items.append(DisplayItem{kind, messages.mid(i, j - i)});
        i = j;
    }
    return items;
}

AgentToolStatus readGroupStatus(const QList<AgentChatMessage> &messages)
{
    // any_of is false for an empty list, so no messages at all count as completed. The order of
    // the checks below is the order of precedence.
    const auto any = [&messages](auto predicate) { return std::any_of(messages.begin(), messages.end(), predicate); };
    if (any([](const AgentChatMessage &m) { return m.isError || m.toolStatus == AgentToolStatus::failed; }))
        return AgentToolStatus::failed;
    if (any([](const AgentChatMessage &m) { return m.toolStatus == AgentToolStatus::awaitingApproval; }))
        return AgentToolStatus::awaitingApproval;
    if (any([](const AgentChatMessage &m) { return m.toolStatus == AgentToolStatus::running; }))
        return AgentToolStatus::running;
    return AgentToolStatus::completed;
}

QString formatDuration(std::chrono::milliseconds duration)
{
    // Whole seconds are cut, not rounded: 1999 ms gives 1, and anything under a second is raised
    // to 1.
    const qint64 s = std::max<qint64>(1, std::chrono::duration_cast<std::chrono::seconds>(duration).count());
    if (s < 60)
        return QString::number(s) + QStringLiteral(" 秒");
    const qint64 m = s / 60;
    // From one hour on the seconds are dropped: 3665 s is 61 minutes, shown as 1 hour and 1
    // minute.
    if (m >= 60) {
        const qint64 h = s / 3600;
        const qint64 k = m % 60;
        return k == 0 ? QString::number(h) + QStringLiteral(" 小时")
                      : QString::number(h) + QStringLiteral(" 小时 ") + QString::number(k) + QStringLiteral(" 分");
    }
    // Seconds after minutes are padded to two digits, so 65 s ends in 05.
    const qint64 rest = s % 60;
    return rest == 0 ? QString::number(m) + QStringLiteral(" 分钟")
                     : QString::number(m) + QStringLiteral(" 分 ") + QStringLiteral("%1").arg(rest, 2, 10, QChar(u'0'))
                           + QStringLiteral(" 秒");
}

std::chrono::milliseconds elapsed(const AgentDateTime &startedAt, const std::optional<AgentDateTime> &endedAt,
                                  bool running, const AgentDateTime &now, std::chrono::milliseconds paused)
{
    // A run that has stopped without an end time counts as ending at its start, which gives zero.
    const AgentDateTime end = running ? now : endedAt.value_or(startedAt);
    // Paused time is subtracted only from a running span; a finished one is taken whole.
    if (!running)
        paused = std::chrono::milliseconds(0);
    if (end < startedAt)
        return std::chrono::milliseconds(0);
    const auto span = std::chrono::milliseconds((end.microsecondsSinceEpoch() - startedAt.microsecondsSinceEpoch()) / 1000);
    // A pause longer than the span gives zero, not a negative time.
    return std::max(std::chrono::milliseconds(0), span - paused);
}

QString timerText(const QString &label, std::chrono::milliseconds elapsed)
{
    const QString duration = formatDuration(elapsed);
    return label.isEmpty() ? duration : label + u' ' + duration;
}

} // namespace AgentWorkProcess
