/*
 * Maps a tool step to the words and icon that present it. Label, icon and output caption come from
 * one table keyed by the exact tool name, and each accessor has its own fallback for names that
 * are not in it. The target is read from the step's JSON arguments, and the status word from its
 * status and a failure flag. The table is built on first use and does not change afterwards; the
 * rest is computed afresh on each call.
 */
#include "agent/panel/agent_tool_presentation.h"

#include "agent/panel/agent_timeline_segments.h"

#include <QHash>
#include <QRegularExpression>

namespace AgentToolPresentation {

namespace {

struct ToolRow {
    QString label;
    QString outputKind;
    int icon = 0;
};

const QString kGenericOutput = QStringLiteral("工具结果");
constexpr int kGenericIcon = 0xE1B1;

// A function-level static is initialised once, even with several threads calling. Since the table
// stays unchanged, pointers to its rows remain valid after the call.
const QHash<QString, ToolRow> &toolTable()
{
    static const QHash<QString, ToolRow> table = [] {
        QHash<QString, ToolRow> rows;
        const auto add = [&rows](std::initializer_list<const char *> names, const char *label, const char *kind, int icon) {
            // Inserting a name again replaces its earlier row, so a name should stand in one add()
            // only.
            for (const char *name : names)
                rows.insert(QString::fromUtf8(name), ToolRow{QString::fromUtf8(label), QString::fromUtf8(kind), icon});
        };
        add({"get_device_info"}, "读取设备信息", "工具结果", 0xE0A9);
        add({"web_fetch", "WebFetch"}, "读取网页", "网页内容", 0xE0E8);
        add({"list_directory"}, "查看文件夹", "文件列表", 0xE247);
        add({"read_file", "Read"}, "读取文件", "文件内容", 0xE0CC);
        add({"search_files", "Grep"}, "搜索文件", "搜索结果", 0xE151);
        add({"find_files", "Glob"}, "查找文件", "文件列表", 0xE247);
        add({"write_file", "Write"}, "写入文件", "文件变更结果", 0xE0C9);
        // Kept apart from the next row because only the output caption differs; label and icon are
        // the same.
        add({"edit_file"}, "编辑文件", "工具结果", 0xE31F);
        add({"Edit", "MultiEdit"}, "编辑文件", "文件变更结果", 0xE31F);
        add({"ApplyPatch"}, "应用补丁", "文件变更结果", 0xE317);
        add({"run_command", "Bash"}, "执行命令", "命令输出", 0xE20A);
        add({"update_tasks", "TodoWrite"}, "更新任务", "任务清单", 0xE1D0);
        add({"WebSearch"}, "网页搜索", "网页搜索结果", 0xE0E8);
        add({"FileSearch"}, "文件搜索", "文件搜索结果", 0xE4AA);
        add({"CodeInterpreter"}, "代码执行", "代码执行结果", 0xE36A);
        add({"Computer"}, "计算机操作", "计算机操作结果", 0xE11D);
        add({"ImageGeneration"}, "图像生成", "图像生成结果", 0xE0F6);
        add({"Skill"}, "加载 Skill", "Skill 内容", 0xE412);
        return rows;
    }();
    return table;
}

// Returns null for an absent or unknown name. The lookup is case-sensitive: "Read" has a row and
// "read" has none, although isReadTool() accepts both.
const ToolRow *rowFor(const std::optional<QString> &name)
{
    if (!name)
        return nullptr;
    const auto found = toolTable().constFind(*name);
    return found == toolTable().constEnd() ? nullptr : &found.value();
}

// Gives the text a reader would expect to see for an argument: strings come without JSON quotes,
// and null becomes "", which makes target() try its next key.
QString argumentText(const AgentChatMessage::Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return {};
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    if (value.is_number_unsigned())
        return QString::number(value.get<quint64>());
    // 17 significant digits are enough to restore any double exactly, at the price of showing 0.1
    // as 0.10000000000000001.
    if (value.is_number_float())
        return QString::number(value.get<double>(), 'g', 17);
    // Booleans, arrays and objects are shown as their JSON text.
    return QString::fromStdString(value.dump());
}

} // namespace

QString label(const std::optional<QString> &name)
{
    if (const ToolRow *row = rowFor(name))
        return row->label;
    // An unknown tool shows its own name, so new tools stay recognisable without a row; the fixed
    // text is for steps without a name.
    return name ? *name : QStringLiteral("设备操作");
}

int icon(const std::optional<QString> &name)
{
    const ToolRow *row = rowFor(name);
    return row ? row->icon : kGenericIcon;
}

QString outputKind(const std::optional<QString> &name)
{
    const ToolRow *row = rowFor(name);
    return row ? row->outputKind : kGenericOutput;
}

QString target(const AgentChatMessage &message)
{
    // Compiled once and reused. The Unicode option lets \s match blanks outside ASCII too, such as
    // the ideographic space.
    static const QRegularExpression spaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    if (!message.toolArguments.is_object())
        return {};
    // The order is the priority. Given a path of blanks and the command "git  status", path trims
    // to nothing and is passed over, and the result is "git status".
    for (const char *key : {"file_path", "path", "command", "url", "skill", "pattern", "query"}) {
        const auto found = message.toolArguments.find(key);
        if (found == message.toolArguments.end())
            continue;
        const QString text = argumentText(*found).trimmed();
        // replace() edits in place, so it works on a copy of the const text.
        if (!text.isEmpty())
            return QString(text).replace(spaces, QStringLiteral(" "));
    }
    return {};
}

QString statusLabel(const std::optional<AgentToolStatus> &status, bool failed)
{
    // Tested before the status, so a failed step does not read as running or completed.
    if (failed)
        return QStringLiteral("失败");
    if (!status)
        return QStringLiteral("完成");
    // There is no default case, so a compiler with switch warnings on can point here when a status
    // is added.
    switch (*status) {
    case AgentToolStatus::running: return QStringLiteral("进行中");
    case AgentToolStatus::awaitingApproval: return QStringLiteral("等待确认");
    case AgentToolStatus::failed: return QStringLiteral("失败");
    case AgentToolStatus::completed: break;
    }
    return QStringLiteral("完成");
}

// Folding the name lets "Read", "read_file" and "READ-FILE" all match. Running, failed and
// finished reads all count.
bool isReadTool(const AgentChatMessage &message)
{
    if (message.role != AgentMessageRole::tool || message.toolStatus == AgentToolStatus::awaitingApproval
        || !message.toolName)
        return false;
    const QString folded = agentFoldedToolName(message.toolName);
    return folded == u"read" || folded == u"readfile";
}

// For "/var/log//" end moves from 10 to 8, leaving "/var/log", and the text after its last slash
// is "log". An empty path also gives "/".
QString remotePathName(const QString &path)
{
    qsizetype end = path.size();
    while (end > 0 && path.at(end - 1) == u'/')
        --end;
    if (end == 0)
        return QStringLiteral("/");
    const QString trimmed = path.left(end);
    // Without a slash lastIndexOf() is -1, so mid(0) returns the whole name.
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}

} // namespace AgentToolPresentation
