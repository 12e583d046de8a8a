/*
 * Builds the fixed list of tools offered to the board agent, each with a name, a description for
 * the model and a JSON schema for its arguments. Small helpers turn short parameter lists into
 * closed schemas, and the list is created on first use and then shared. Names and argument keys
 * are a contract with the code that executes the calls, so a change here needs a matching change
 * there.
 */
#include "agent/board_tools/agent_embedded_tool_catalogue.h"

namespace {

using Json = nlohmann::ordered_json;

// A closed object schema; properties are (name, type) pairs, or carry their own schema.
Json parametersOf(std::initializer_list<const char *> required, std::initializer_list<std::pair<const char *, Json>> properties)
{
    Json schema{{"type", "object"}};
    // The key is left out when nothing is required, as for list_sketches.
    if (required.size() > 0)
        schema["required"] = Json(required);
    // Starting from an explicit object makes a tool without parameters carry {} here; a
    // default-constructed value would be null.
    Json listed = Json::object();
    for (const auto &[name, property] : properties)
        listed[name] = property.is_string() ? Json{{"type", property}} : property;
    schema["properties"] = std::move(listed);
    schema["additionalProperties"] = false;
    return schema;
}

AgentToolDefinition tool(const char *name, const char *description, Json parameters)
{
    // The literals hold Chinese text in UTF-8, so they need an explicit decoding.
    return AgentToolDefinition{QString::fromUtf8(name), QString::fromUtf8(description), std::move(parameters)};
}

QList<AgentToolDefinition> buildCatalogue()
{
    // Written as a full schema because this argument needs a description of its own, which the
    // short form cannot carry.
    const Json flashName{{"type", "string"},
                         {"description", "要烧录的固件名称（固件面板中显示的名称）。不填时按上述默认规则选择。"}};
    return {
        tool("list_directory", "列出工程副本中的文件和文件夹。path 为空表示工程根目录。",
             parametersOf({}, {{"path", "string"}})),
        tool("read_file",
             "读取工程副本中的一个文件。改代码前先读同目录的头文件，引脚定义和宏通常在那里而不在 .ino 里。"
             "文件较长时会按行分段返回，开头会注明总行数与本段范围；继续读取时传 start_line。"
             "编辑前必须真正读到目标片段，不要凭记忆改分段之外的内容。",
             parametersOf({"path"}, {{"path", "string"}, {"start_line", "integer"}})),
        tool("write_file", "写入（覆盖或新建）工程副本中的一个文件。",
             parametersOf({"path", "content"}, {{"path", "string"}, {"content", "string"}})),
        tool("edit_file", "把文件中的 old_string 替换为 new_string。old_string 必须在文件中唯一出现，否则调用失败。",
             parametersOf({"path", "old_string", "new_string"},
                          {{"path", "string"}, {"old_string", "string"}, {"new_string", "string"}})),
        tool("search_files",
             "在工程副本中按内容搜索，返回匹配的文件和行号。path 可以是目录或单个文件，留空则搜索整个工程。",
             parametersOf({"query"}, {{"query", "string"}, {"path", "string"}})),
        tool("find_files", "在工程副本中按文件名片段查找文件。", parametersOf({"pattern"}, {{"pattern", "string"}})),
        tool("list_sketches", "列出可编译的工程。build 只能针对其中之一。", parametersOf({}, {})),
        tool("build",
             "编译一个工程。失败时返回编译器的完整报错——那是修正代码的依据。成功后才会产生可烧录的镜像。"
             "工程只有一个时 sketch 可省略；多个时用 list_sketches 返回的名称。"
             "name 为本次固件命名：用简短中文概括这次构建的功能（如「中文问候显示」「循迹+避障」），会显示在固件面板里。",
             parametersOf({"name"}, {{"sketch", "string"}, {"name", "string"}})),
        tool("flash",
             "把固件烧录到已连接的开发板。默认烧录最近一次成功编译的产物；本次会话还没有编译时，"
             "自动改烧固件列表里最新的一条，所以重新烧录旧固件不需要重新编译。"
             "固件可能由多个镜像组成（引导程序、分区表、应用等），会一并写入。",
             parametersOf({}, {{"name", flashName}})),
        tool("restore_factory", "把开发板恢复为目录中的出厂固件。烧录后行为异常时用它回退。", parametersOf({}, {})),
    };
}

} // namespace

const QList<AgentToolDefinition> &agentEmbeddedToolDefinitions()
{
    // Initialised once, even with concurrent first calls; callers all receive a reference to the
    // same list, valid until the program ends.
    static const QList<AgentToolDefinition> catalogue = buildCatalogue();
    return catalogue;
}
