/*
 * Turns counts, states and widths into the panel's labels and measures, and screens link text
 * before it becomes a URL. Every function works from its arguments alone and keeps nothing between
 * calls.
 */
#include "agent/panel/agent_panel_texts.h"

#include <algorithm>
#include <cmath>

namespace AgentPanelTexts {

QString todoSummary(const QList<AgentTodoItem> &todos)
{
    const auto done = std::count_if(todos.cbegin(), todos.cend(),
                                    [](const AgentTodoItem &item) { return item.status == AgentTodoStatus::completed; });
    return QStringLiteral("已完成 ") + QString::number(done) + u'/' + QString::number(todos.size());
}

QString todoStatusWord(AgentTodoStatus status)
{
    // Pending leaves the switch and shares the final return, so a value outside the enum also
    // reads as waiting.
    switch (status) {
    case AgentTodoStatus::completed: return QStringLiteral("已完成");
    case AgentTodoStatus::inProgress: return QStringLiteral("进行中");
    case AgentTodoStatus::pending: break;
    }
    return QStringLiteral("待处理");
}

QString backgroundTaskTitle(int running)
{
    // Zero gets the bare title as well as one, so a number appears only from two upwards.
    return running <= 1 ? QStringLiteral("后台任务") : QStringLiteral("后台任务 ") + QString::number(running);
}

QList<AgentBackgroundTask> runningBackgroundTasks(const QList<AgentBackgroundTask> &tasks)
{
    QList<AgentBackgroundTask> running;
    std::copy_if(tasks.cbegin(), tasks.cend(), std::back_inserter(running),
                 [](const AgentBackgroundTask &task) { return task.status == AgentBackgroundTaskStatus::running; });
    return running;
}

QString emptyInvitation(bool boardSession)
{
    return boardSession ? QStringLiteral("想要 OrvexCode AI 帮你构建什么？") : QStringLiteral("想问设备什么？");
}

QString emptyHint(bool boardSession)
{
    return boardSession ? QString() : QStringLiteral("可以询问设备状态、文件和运行环境。");
}

QString connectionFailureText(const QString &error)
{
    // Trimming serves only the blank test; a real error is returned with its whitespace intact.
    return error.trimmed().isEmpty() ? QStringLiteral("请检查 SSH 服务后重试。") : error;
}

double userBubbleWidth(double available)
{
    if (!std::isfinite(available) || available <= 0)
        return 620;
    // A row of 500 gives (500 - 31) * 0.86 = 403.34; from about 752 upwards the cap of 620 holds.
    return std::min(620.0, (available - 24 - 7) * 0.86);
}

std::optional<QUrl> externalLinkUrl(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    // Text such as "readme.md" parses as a valid relative URL, so validity alone is not enough:
    // its empty scheme is what rejects it here.
    const QString scheme = url.scheme().toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))
        return std::nullopt;
    return url;
}

} // namespace AgentPanelTexts
