/*
 * Turns a stored conversation's time and details into the words its list row shows, with the
 * caller's clock deciding how near the date is.
 */
#include "agent/panel/agent_conversation_dates.h"

#include <QStringList>

QString agentConversationDateText(const AgentDateTime &time, const QDateTime &now)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(time.microsecondsSinceEpoch() / 1000, Qt::LocalTime);
    const QDate today = now.toLocalTime().date();
    // Whole days from the time's midnight to today's, counted on the calendar so a
    // change of daylight saving time does not cut a day short.
    const qint64 days = local.date().daysTo(today);
    if (days == 0)
        return local.toString(QStringLiteral("HH:mm"));
    // Tested before the year, so on 1 January a conversation from 31 December still reads as
    // yesterday.
    if (days == 1)
        return QStringLiteral("昨天");
    const QDate date = local.date();
    if (date.year() == today.year())
        return QString::number(date.month()) + QStringLiteral("月") + QString::number(date.day()) + QStringLiteral("日");
    return QString::number(date.year()) + u'/' + QString::number(date.month()) + u'/' + QString::number(date.day());
}

QString agentConversationDetailLine(const AgentConversationSummary &summary, const QDateTime &now)
{
    QStringList parts;
    QString folder = summary.workingDirectory;
    // Trailing slashes would leave the last section empty: "/home/robot/" becomes "/home/robot",
    // then "robot". The size test stops at one character, so the root survives.
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    if (!folder.isEmpty())
        parts << (folder == QStringLiteral("/") ? folder : folder.section(u'/', -1));
    const QString preview = summary.preview.trimmed();
    if (!preview.isEmpty())
        parts << preview;
    // The date is added unconditionally, so the line has text even without folder and preview.
    parts << agentConversationDateText(summary.updatedAt, now);
    return parts.join(QStringLiteral(" · "));
}
