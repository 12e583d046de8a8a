#pragma once

#include "agent/records/agent_tool_status.h"
#include "agent/settings/agent_settings.h"
#include "agent/timeline/agent_chat_message.h"
#include "agent/timeline/agent_connection_stage.h"
#include "agent/timeline/agent_todo_item.h"

#include <QList>
#include <QString>

#include <optional>

// The phone agent section's own words, kept out of the views so they are tested.
namespace MobileAgentTexts {

// The header's status line under the conversation title.
QString statusLine(AgentConnectionStage stage, bool configured);

// The title of a tool message: the engine's and the provider's tools by their Chinese
// names (names compared exactly), "工具" without a name, any other name unchanged.
QString toolLabel(const std::optional<QString> &name);
QString toolStatusText(AgentToolStatus status);
// A message's title row: "执行命令 · 运行中", "执行命令", "思考过程", "系统消息"; empty for
// the user's and the assistant's messages.
QString messageTitle(const AgentChatMessage &message);

// The to-do strip: "任务 2/3" and the current item (the first not completed, else the last).
QString todoCount(const QList<AgentTodoItem> &todos);
QString todoCurrent(const QList<AgentTodoItem> &todos);

// The composer's model chip: the gateway alias's label, or the model; "配置模型" unset.
QString modelChipLabel(const AgentSettings &settings);
// The effort a model runs with: the effective one, else the stored one.
AgentReasoningEffort shownEffort(const QString &model, AgentReasoningEffort effort);
// "思考 高".
QString effortChipLabel(const AgentSettings &settings);

// 1500 → "2K", 999999 → "1000K", 1000000 → "1.0M".
QString formatTokens(qint64 tokens);

} // namespace MobileAgentTexts
