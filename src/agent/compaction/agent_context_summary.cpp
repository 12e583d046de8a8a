/*
 * Recognises summary messages, pulls the usable summary out of a model reply, and wraps it with
 * the marker that makes it recognisable later.
 */
#include "agent/compaction/agent_context_summary.h"

#include <QRegularExpression>

bool isAgentContextSummary(const QString &content) { return content.startsWith(QLatin1String(kAgentContextSummaryMarker)); }

QString formatAgentContextSummary(const QString &reply)
{
    // The lazy match stops at the first closing tag, so a second summary block is not swallowed.
    static const QRegularExpression summary(QStringLiteral(R"(<summary>([\s\S]*?)</summary>)"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression analysis(QStringLiteral(R"(<analysis>[\s\S]*?</analysis>)"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = summary.match(reply);
    if (match.hasMatch())
        return match.captured(1).trimmed();
    return QString(reply).remove(analysis).trimmed();
}

QString agentContextSummaryContent(const QString &summary)
{
    // The marker must come first, because isAgentContextSummary tests only the start of the
    // content.
    return QLatin1String(kAgentContextSummaryMarker)
         + QStringLiteral("\n以下是此前 OrvexDeck Agent 对话的压缩摘要。继续当前任务时把它视为已有背景，不要向用户复述这段摘要。\n\n")
         + summary;
}
