/*
 * Turns the agent's connection stages, messages, to-dos and settings into the short Chinese texts
 * of the phone's agent section. The functions work from their arguments alone and share no
 * changing state, so they can be called in any order. Message titles are put together from the
 * tool label and the status text. The effort chip goes through shownEffort(), which the settings
 * sheet also uses for its label and its draft.
 */
#include "mobile/agent/mobile_agent_texts.h"

#include "agent/settings/agent_reasoning_effort.h"
#include "agent/settings/pellam_ai_model.h"

#include <QHash>

#include <cmath>

namespace MobileAgentTexts {

QString statusLine(AgentConnectionStage stage, bool configured)
{
    // The switch has no default, so a compiler that checks enum switches can point out a new
    // stage; the return below it catches values outside the enum.
    switch (stage) {
    case AgentConnectionStage::idle: return QStringLiteral("准备连接设备");
    case AgentConnectionStage::connecting: return QStringLiteral("正在连接设备");
    // Whether a model is configured matters only once connected; the other stages read the same
    // either way.
    case AgentConnectionStage::connected:
        return configured ? QStringLiteral("Agent 已就绪") : QStringLiteral("需要配置模型");
    case AgentConnectionStage::failed: return QStringLiteral("连接失败");
    }
    return QString();
}

QString toolLabel(const std::optional<QString> &name)
{
    // Different tool names may share a label: "Bash" and "run_command" both give "执行命令". The
    // lookup is case-sensitive, so "bash" is not found and is shown as it stands.
    static const QHash<QString, QString> labels{
        {QStringLiteral("WebSearch"), QStringLiteral("网页搜索")},
        {QStringLiteral("FileSearch"), QStringLiteral("文件搜索")},
        {QStringLiteral("CodeInterpreter"), QStringLiteral("代码执行")},
        {QStringLiteral("ImageGeneration"), QStringLiteral("图像生成")},
        {QStringLiteral("Bash"), QStringLiteral("执行命令")},
        {QStringLiteral("run_command"), QStringLiteral("执行命令")},
        {QStringLiteral("Read"), QStringLiteral("读取文件")},
        {QStringLiteral("read_file"), QStringLiteral("读取文件")},
        {QStringLiteral("Write"), QStringLiteral("写入文件")},
        {QStringLiteral("write_file"), QStringLiteral("写入文件")},
        {QStringLiteral("Edit"), QStringLiteral("编辑文件")},
        {QStringLiteral("MultiEdit"), QStringLiteral("编辑文件")},
        {QStringLiteral("edit_file"), QStringLiteral("编辑文件")},
        {QStringLiteral("ApplyPatch"), QStringLiteral("应用补丁")},
        {QStringLiteral("Glob"), QStringLiteral("查看文件")},
        {QStringLiteral("find_files"), QStringLiteral("查看文件")},
        {QStringLiteral("list_directory"), QStringLiteral("查看文件")},
        {QStringLiteral("Grep"), QStringLiteral("搜索文件")},
        {QStringLiteral("search_files"), QStringLiteral("搜索文件")},
        {QStringLiteral("WebFetch"), QStringLiteral("读取网页")},
        {QStringLiteral("web_fetch"), QStringLiteral("读取网页")},
        {QStringLiteral("Skill"), QStringLiteral("加载 Skill")},
        {QStringLiteral("TodoWrite"), QStringLiteral("更新任务")},
        {QStringLiteral("update_tasks"), QStringLiteral("更新任务")},
    };
    if (!name || name->isEmpty())
        return QStringLiteral("工具");
    // The name is its own fallback, so a tool missing from the table still gets a title.
    return labels.value(*name, *name);
}

QString toolStatusText(AgentToolStatus status)
{
    switch (status) {
    case AgentToolStatus::running: return QStringLiteral("运行中");
    case AgentToolStatus::awaitingApproval: return QStringLiteral("等待确认");
    case AgentToolStatus::completed: return QStringLiteral("已完成");
    case AgentToolStatus::failed: return QStringLiteral("失败");
    }
    return QString();
}

QString messageTitle(const AgentChatMessage &message)
{
    switch (message.role) {
    case AgentMessageRole::tool:
        // A tool "Read" that has completed gives "读取文件 · 已完成"; without a status the separator is
        // dropped too.
        return message.toolStatus ? toolLabel(message.toolName) + QStringLiteral(" · ") + toolStatusText(*message.toolStatus)
                                  : toolLabel(message.toolName);
    case AgentMessageRole::reasoning: return QStringLiteral("思考过程");
    case AgentMessageRole::system: return QStringLiteral("系统消息");
    case AgentMessageRole::user:
    case AgentMessageRole::assistant: break;
    }
    return QString();
}

QString todoCount(const QList<AgentTodoItem> &todos)
{
    // An empty list gives "任务 0/0".
    const auto completed = std::count_if(todos.begin(), todos.end(),
                                         [](const AgentTodoItem &item) { return item.status == AgentTodoStatus::completed; });
    return QStringLiteral("任务 %1/%2").arg(completed).arg(todos.size());
}

QString todoCurrent(const QList<AgentTodoItem> &todos)
{
    // List order decides: with the first of three items completed, the second is returned,
    // whatever the third's status.
    for (const AgentTodoItem &item : todos)
        if (item.status != AgentTodoStatus::completed)
            return item.content;
    // Reached when every item is completed or there is none; last() must not be called on an empty
    // list.
    return todos.isEmpty() ? QString() : todos.last().content;
}

QString modelChipLabel(const AgentSettings &settings)
{
    return settings.configured() ? pellamAiModelLabel(settings.model) : QStringLiteral("配置模型");
}

AgentReasoningEffort shownEffort(const QString &model, AgentReasoningEffort effort)
{
    // A model without an effective effort falls back to the stored one, so there is always a value
    // to label.
    return effectiveAgentReasoningEffort(model, effort).value_or(effort);
}

QString effortChipLabel(const AgentSettings &settings)
{
    return QStringLiteral("思考 ") + agentReasoningEffortLabel(shownEffort(settings.model, settings.reasoningEffort));
}

QString formatTokens(qint64 tokens)
{
    // The unit is chosen before rounding, which is why 999999 stays in K. Halves round up, so 500
    // gives "1K" and 499 gives "0K".
    if (tokens < 1000000)
        return QString::number(qint64(std::round(double(tokens) / 1000))) + u'K';
    // One decimal is kept: 1340000 gives "1.3M".
    return QString::number(double(tokens) / 1000000, 'f', 1) + u'M';
}

} // namespace MobileAgentTexts
