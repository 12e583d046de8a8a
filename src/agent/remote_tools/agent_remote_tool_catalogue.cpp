/*
 * Builds the tool descriptions and JSON parameter schemas that tell a model what it may call.
 * Small helpers produce schema fragments, buildCatalogue combines them into one ordered list, and
 * the two public functions hand out that list and a filtered copy. Both lists are built on first
 * use and then shared by reference. The names and argument keys form a contract with
 * AgentRemoteTools, which picks its action by exact name and reads arguments by these keys.
 */
#include "agent/remote_tools/agent_remote_tool_catalogue.h"

namespace {

using Json = nlohmann::ordered_json;

Json typed(const char *type) { return Json{{"type", type}}; }

Json described(const char *type, const char *description)
{
    return Json{{"type", type}, {"description", description}};
}

// integerIn(1000, 20000) gives a minimum and a maximum, while integerIn(0) gives a minimum alone.
// These limits only inform the model; the executor clamps the values it receives for itself.
Json integerIn(int minimum, std::optional<int> maximum = std::nullopt)
{
    Json value{{"type", "integer"}, {"minimum", minimum}};
    if (maximum)
        value["maximum"] = *maximum;
    return value;
}

// {"type": "object", "required"?: [...], "properties": {...}, "additionalProperties"?: false}
Json objectSchema(std::initializer_list<const char *> required, Json properties, bool closed = true)
{
    Json schema{{"type", "object"}};
    // An empty list leaves the "required" key out altogether instead of writing an empty array.
    if (required.size() > 0) {
        // Starts as an explicit array, so a single name still becomes a one-element list.
        Json names = Json::array();
        for (const char *name : required)
            names.push_back(name);
        schema["required"] = std::move(names);
    }
    schema["properties"] = std::move(properties);
    // Closed schemas forbid keys that are not listed. The question schemas pass false on each of
    // their levels and so leave extra keys open.
    if (closed)
        schema["additionalProperties"] = false;
    return schema;
}

// Absent bounds write no key. arrayOf(question, 1, 4) asks for one to four entries, while
// arrayOf(taskItems()) sets no bound and so also allows an empty list.
Json arrayOf(Json items, std::optional<int> minItems = std::nullopt, std::optional<int> maxItems = std::nullopt)
{
    Json value{{"type", "array"}};
    if (minItems)
        value["minItems"] = *minItems;
    if (maxItems)
        value["maxItems"] = *maxItems;
    value["items"] = std::move(items);
    return value;
}

Json taskItems()
{
    Json status{{"type", "string"}, {"enum", {"pending", "in_progress", "completed"}}};
    return objectSchema({"content", "status"}, Json{{"content", typed("string")}, {"status", status}});
}

Json webFetchParameters()
{
    return objectSchema({"url"}, Json{{"url", typed("string")}, {"max_chars", integerIn(1000, 20000)}});
}

// Nested from the inside out: an option needs a label, a question needs its text and two to four
// options, and a call needs one to four questions. The last range matches the 1-4 stated in the
// tool's description, so change both together.
Json questionParameters()
{
    Json option = objectSchema({"label"}, Json{{"label", typed("string")}, {"description", typed("string")}}, false);
    Json question = objectSchema({"question", "options"},
                                 Json{{"id", typed("string")},
                                      {"header", typed("string")},
                                      {"question", typed("string")},
                                      {"multiSelect", typed("boolean")},
                                      {"options", arrayOf(option, 2, 4)}},
                                 false);
    return objectSchema({"questions"}, Json{{"questions", arrayOf(question, 1, 4)}}, false);
}

// Several actions appear under two names with different argument keys, such as read_file with
// "path" and Read with "file_path". A new entry also needs a branch in AgentRemoteTools::dispatch,
// or a call to it ends in the unsupported-tool answer.
QList<AgentToolDefinition> buildCatalogue()
{
    // The descriptions hold Chinese text, so they are decoded as UTF-8; decoding them as Latin-1
    // would garble them.
    const auto tool = [](const char *name, const char *description, Json parameters) {
        return AgentToolDefinition{QString::fromUtf8(name), QString::fromUtf8(description), std::move(parameters)};
    };
    const char *webFetchText = "读取公开 HTTP/HTTPS 地址的文本内容，用于查阅文档或接口返回；不会修改远程设备。";
    // The edit_file form uses old, new and replaceAll, the MultiEdit form below old_string,
    // new_string and replace_all. applyExactEdits reads both spellings, so neither can be renamed
    // here alone.
    Json editItems = objectSchema({"old", "new"}, Json{{"old", typed("string")},
                                                       {"new", typed("string")},
                                                       {"replaceAll", typed("boolean")}});
    Json multiEditItems = objectSchema({"old_string", "new_string"}, Json{{"old_string", typed("string")},
                                                                          {"new_string", typed("string")},
                                                                          {"replace_all", typed("boolean")}});
    // Numeric ranges repeat the executor's clamps: Read allows 1 to 2000 lines, Bash 1 to 60
    // seconds, and web fetching 1000 to 20000 characters. A wider range here would promise values
    // that get cut back there. Tools without arguments pass Json::object(), since a
    // default-constructed Json would appear as null under "properties".
    return {
        tool("get_device_info", "读取设备系统、主机名、架构和可用运行时信息。", objectSchema({}, Json::object())),
        tool("web_fetch", webFetchText, webFetchParameters()),
        tool("WebFetch", webFetchText, webFetchParameters()),
        tool("list_directory", "列出设备工作目录中的文件和文件夹。path 为空表示设备工作目录。",
             objectSchema({}, Json{{"path", typed("string")}})),
        tool("read_file", "读取设备工作目录中的文本文件，最多返回 500 行。",
             objectSchema({"path"}, Json{{"path", typed("string")}})),
        tool("search_files", "在设备工作目录中搜索文本内容，返回匹配行。支持基本正则表达式。",
             objectSchema({"query"}, Json{{"query", typed("string")}, {"path", typed("string")}})),
        tool("find_files", "按文件名模式查找设备工作目录中的文件。",
             objectSchema({"pattern"}, Json{{"pattern", typed("string")}, {"path", typed("string")}})),
        tool("edit_file", "对设备工作目录中的文本文件执行精确字符串替换。此操作需要用户确认。",
             objectSchema({"path", "edits"}, Json{{"path", typed("string")}, {"edits", arrayOf(editItems, 1)}})),
        tool("update_tasks", "更新当前任务清单。复杂工作应先拆分为几个可验证的小步骤。",
             objectSchema({"tasks"}, Json{{"tasks", arrayOf(taskItems())}})),
        tool("write_file", "写入设备工作目录中的文本文件。此操作需要用户确认。",
             objectSchema({"path", "content"}, Json{{"path", typed("string")}, {"content", typed("string")}})),
        tool("run_command", "在设备工作目录执行一条 shell 命令。此操作需要用户确认。",
             objectSchema({"command"}, Json{{"command", typed("string")}})),
        tool("Read", "读取当前设备工作目录中的 UTF-8 文本文件，可指定起始行和行数。",
             objectSchema({"file_path"}, Json{{"file_path", typed("string")},
                                              {"offset", integerIn(0)},
                                              {"limit", integerIn(1, 2000)}})),
        tool("Glob", "按文件名模式查找当前设备工作目录中的文件。",
             objectSchema({"pattern"}, Json{{"pattern", typed("string")}})),
        tool("Grep", "使用正则表达式搜索当前设备工作目录中的文本文件。",
             objectSchema({"pattern"}, Json{{"pattern", typed("string")},
                                            {"path", typed("string")},
                                            {"include", typed("string")}})),
        tool("Write", "写入当前设备工作目录中的 UTF-8 文本文件，此操作需要用户确认。",
             objectSchema({"file_path", "content"},
                          Json{{"file_path", typed("string")}, {"content", typed("string")}})),
        tool("MultiEdit", "对一个文本文件执行有序的精确字符串替换，此操作需要用户确认。",
             objectSchema({"file_path", "edits"},
                          Json{{"file_path", typed("string")}, {"edits", arrayOf(multiEditItems, 1)}})),
        tool("Edit", "对一个文本文件执行一次精确字符串替换，此操作需要用户确认。",
             objectSchema({"file_path", "old_string", "new_string"}, Json{{"file_path", typed("string")},
                                                                          {"old_string", typed("string")},
                                                                          {"new_string", typed("string")},
                                                                          {"replace_all", typed("boolean")}})),
        tool("ApplyPatch", "对设备工作目录中的一个或多个文本文件应用统一补丁，此操作需要用户确认。",
             objectSchema({"patch"}, Json{{"patch", typed("string")}})),
        tool("Bash",
             "在当前设备工作目录执行 shell 命令，此操作需要用户确认。命令等待超过 60 秒后会转为可见后台任务，用户可以继续对话或手动停止。",
             objectSchema({"command"}, Json{{"command", typed("string")}, {"timeout_seconds", integerIn(1, 60)}})),
        tool("Skill", "按名称加载设备上已安装的 OrvexDeck Skill。任务明显匹配某个 Skill 时，应先读取它的专业流程再继续。",
             objectSchema({"skill"}, Json{{"skill", described("string", "设备可用 Skill 列表中的准确名称。")},
                                          {"args", described("string", "可选的任务细节或传给 Skill 的补充要求。")}})),
        tool("TodoWrite", "更新当前任务清单。复杂工作应先拆分为可验证的小步骤。",
             objectSchema({"todos"}, Json{{"todos", arrayOf(taskItems())}})),
        tool("AskUserQuestion",
             "当需求存在只能由用户决定的歧义时，展示 1-4 个选项问题并等待用户回答。不要用它确认普通低风险操作，也不要自行猜测用户选择。",
             questionParameters()),
    };
}

} // namespace

const QList<AgentToolDefinition> &agentRemoteToolDefinitions()
{
    // A function-local static is initialised once, even with concurrent first calls, and the
    // returned reference stays valid until static objects are destroyed at exit.
    static const QList<AgentToolDefinition> catalogue = buildCatalogue();
    return catalogue;
}

const QList<AgentToolDefinition> &agentRemoteToolsOffered()
{
    // Filters the full catalogue instead of keeping a second list, so new tools are offered
    // automatically and in the same order. The comparison is exact and case-sensitive; renaming
    // the entry in buildCatalogue without changing it here would put it among the offered tools.
    static const QList<AgentToolDefinition> offered = [] {
        QList<AgentToolDefinition> tools;
        for (const AgentToolDefinition &definition : agentRemoteToolDefinitions()) {
            if (definition.name != QStringLiteral("Skill"))
                tools.append(definition);
        }
        return tools;
    }();
    return offered;
}
