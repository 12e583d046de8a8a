#pragma once

#include "agent/timeline/agent_background_task.h"
#include "agent/timeline/agent_todo_item.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The agent panel's own words and measures, kept out of the views so they are tested.
namespace AgentPanelTexts {

// "已完成 2/5".
QString todoSummary(const QList<AgentTodoItem> &todos);
// "已完成", "进行中", "待处理".
QString todoStatusWord(AgentTodoStatus status);
// "后台任务" for one running task, "后台任务 3" for several.
QString backgroundTaskTitle(int running);
QList<AgentBackgroundTask> runningBackgroundTasks(const QList<AgentBackgroundTask> &tasks);

// The empty conversation's invitation and, for a robot only, its hint.
QString emptyInvitation(bool boardSession);
QString emptyHint(bool boardSession);
// The failed connection's explanation: the session's own, or the general advice.
QString connectionFailureText(const QString &error);

// The user bubble's width on a row this wide: at most 620, else 0.86 of what the 24 px
// avatar and its 7 px gap leave; 620 when the width is unknown.
double userBubbleWidth(double available);

// The address a message's link opens in the system browser: only http and https (in
// any case); none for anything else or a text that is not an address.
std::optional<QUrl> externalLinkUrl(const QString &text);

} // namespace AgentPanelTexts
