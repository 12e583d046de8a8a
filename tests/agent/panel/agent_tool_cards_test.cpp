/*
 * Checks how a tool message becomes the words, icon and openable parts of its card. The table
 * tests call the presentation functions directly with a name, arguments or a status. The last test
 * goes one level up: it turns a whole message into its value form and reads the map that toolCard
 * returns for it. The messages come from toolMessage, and a test then changes only the field it is
 * about.
 */
#include "agent/panel/agent_timeline_texts.h"
#include "agent/panel/agent_tool_presentation.h"

#include <gtest/gtest.h>

// The tool table, targets, status words, the read test and the card's derived values.
namespace {

using Json = AgentChatMessage::Json;
namespace P = AgentToolPresentation;

// The status stays unset, which the status words treat as completed. The name is optional so that
// a message without a tool can be made as well.
AgentChatMessage toolMessage(const std::optional<QString> &name, Json arguments = Json::object())
{
    AgentChatMessage message;
    message.id = QStringLiteral("t");
    message.role = AgentMessageRole::tool;
    message.toolName = name;
    message.toolArguments = std::move(arguments);
    return message;
}

// Names match exactly, case included: Bash has its own row while bash falls through to the
// defaults. An unknown tool shows its own name as the label, and only a missing name gives 设备操作.
// Aliases need not agree in everything: edit_file and Edit share label and icon but differ in
// caption.
TEST(AgentToolCardsTable, GivesEveryRowItsLabelCaptionAndIcon)
{
    struct Row {
        std::optional<QString> name;
        const char *label;
        const char *kind;
        int icon;
    };
    const auto n = [](const char *name) { return std::optional<QString>(QString::fromUtf8(name)); };
    const QList<Row> rows{
        {n("get_device_info"), "读取设备信息", "工具结果", 0xE0A9}, {n("web_fetch"), "读取网页", "网页内容", 0xE0E8},
        {n("WebFetch"), "读取网页", "网页内容", 0xE0E8}, {n("list_directory"), "查看文件夹", "文件列表", 0xE247},
        {n("read_file"), "读取文件", "文件内容", 0xE0CC}, {n("Read"), "读取文件", "文件内容", 0xE0CC},
        {n("search_files"), "搜索文件", "搜索结果", 0xE151}, {n("Grep"), "搜索文件", "搜索结果", 0xE151},
        {n("find_files"), "查找文件", "文件列表", 0xE247}, {n("Glob"), "查找文件", "文件列表", 0xE247},
        {n("write_file"), "写入文件", "文件变更结果", 0xE0C9}, {n("Write"), "写入文件", "文件变更结果", 0xE0C9},
        {n("edit_file"), "编辑文件", "工具结果", 0xE31F}, {n("Edit"), "编辑文件", "文件变更结果", 0xE31F},
        {n("MultiEdit"), "编辑文件", "文件变更结果", 0xE31F}, {n("ApplyPatch"), "应用补丁", "文件变更结果", 0xE317},
        {n("run_command"), "执行命令", "命令输出", 0xE20A}, {n("Bash"), "执行命令", "命令输出", 0xE20A},
        {n("update_tasks"), "更新任务", "任务清单", 0xE1D0}, {n("TodoWrite"), "更新任务", "任务清单", 0xE1D0},
        {n("WebSearch"), "网页搜索", "网页搜索结果", 0xE0E8}, {n("FileSearch"), "文件搜索", "文件搜索结果", 0xE4AA},
        {n("CodeInterpreter"), "代码执行", "代码执行结果", 0xE36A}, {n("Computer"), "计算机操作", "计算机操作结果", 0xE11D},
        {n("ImageGeneration"), "图像生成", "图像生成结果", 0xE0F6}, {n("Skill"), "加载 Skill", "Skill 内容", 0xE412},
        {n("flash"), "flash", "工具结果", 0xE1B1}, {n("AskUserQuestion"), "AskUserQuestion", "工具结果", 0xE1B1},
        {n("bash"), "bash", "工具结果", 0xE1B1}, {std::nullopt, "设备操作", "工具结果", 0xE1B1},
    };
    for (const Row &row : rows) {
        // The nameless row has nothing to dereference, so failure messages need a substitute for
        // it.
        const std::string name = row.name ? row.name->toStdString() : "(none)";
        EXPECT_EQ(P::label(row.name).toStdString(), row.label) << name;
        EXPECT_EQ(P::outputKind(row.name).toStdString(), row.kind) << name;
        EXPECT_EQ(P::icon(row.name), row.icon) << name;
    }
}

// Keys are tried in a fixed order, with file_path before path and path before command. A value
// that is blank after trimming counts as missing, so a path of two spaces gives way to ls -la.
// Inner whitespace, line breaks included, shrinks to one space, which is how the two indented
// lines become /home/pi/a /home/pi/b.
TEST(AgentToolCardsTable, TakesTheFirstNonEmptyTargetOnOneLine)
{
    struct Case {
        const char *name;
        Json arguments;
        const char *target;
    };
    // Numbers count as targets too and are written out plainly, 42 as 42 and 0.5 as 0.5. Arguments
    // with no known key give an empty string.
    const QList<Case> cases{
        {"two indented lines", Json{{"path", "  /home/pi/a\n    /home/pi/b  "}}, "/home/pi/a /home/pi/b"},
        {"an empty path, then a command", Json{{"path", "  "}, {"command", "ls -la"}}, "ls -la"},
        {"file_path before path", Json{{"path", "p"}, {"file_path", "f"}}, "f"},
        {"a number", Json{{"query", 42}}, "42"},
        {"a fraction", Json{{"query", 0.5}}, "0.5"},
        {"nothing that counts", Json{{"other", "x"}}, ""},
    };
    // The tool name stays the same throughout, so only the arguments decide the outcome.
    for (const Case &c : cases)
        EXPECT_EQ(P::target(toolMessage(QStringLiteral("run_command"), c.arguments)).toStdString(), c.target) << c.name;
}

TEST(AgentToolCardsTable, StatusWordsReadTestAndPathNames)
{
    EXPECT_EQ(P::statusLabel(AgentToolStatus::running, false), QStringLiteral("进行中"));
    EXPECT_EQ(P::statusLabel(AgentToolStatus::awaitingApproval, false), QStringLiteral("等待确认"));
    EXPECT_EQ(P::statusLabel(AgentToolStatus::completed, false), QStringLiteral("完成"));
    // A message without a status reads as finished, not as running.
    EXPECT_EQ(P::statusLabel(std::nullopt, false), QStringLiteral("完成"));
    EXPECT_EQ(P::statusLabel(AgentToolStatus::failed, false), QStringLiteral("失败"));
    // The error flag outranks the status: a tool still marked running shows as failed.
    EXPECT_EQ(P::statusLabel(AgentToolStatus::running, true), QStringLiteral("失败"));

    // Unlike the label table, the read test ignores case, surrounding spaces and the kind of
    // separator, so READ-FILE and read_file are the same tool. The whole name still has to match,
    // which is why Reads is refused.
    for (const char *name : {"Read", "read_file", "READ-FILE", " read file "})
        EXPECT_TRUE(P::isReadTool(toolMessage(QString::fromUtf8(name)))) << name;
    EXPECT_FALSE(P::isReadTool(toolMessage(QStringLiteral("Reads"))));
    EXPECT_FALSE(P::isReadTool(toolMessage(std::nullopt)));
    // The right name is not enough: a read that still waits for approval does not count, and
    // neither does a message whose role is not tool.
    AgentChatMessage waiting = toolMessage(QStringLiteral("Read"));
    waiting.toolStatus = AgentToolStatus::awaitingApproval;
    EXPECT_FALSE(P::isReadTool(waiting));
    AgentChatMessage reply = toolMessage(QStringLiteral("Read"));
    reply.role = AgentMessageRole::assistant;
    EXPECT_FALSE(P::isReadTool(reply));

    // Trailing slashes are dropped before the last part is taken. A path of slashes alone would
    // leave nothing, so it gives a single slash.
    EXPECT_EQ(P::remotePathName(QStringLiteral("/home/pi/ros2_ws/")), QStringLiteral("ros2_ws"));
    EXPECT_EQ(P::remotePathName(QStringLiteral("///")), QStringLiteral("/"));
    EXPECT_EQ(P::remotePathName(QStringLiteral("name")), QStringLiteral("name"));
}

TEST(AgentToolCardsDerived, OpenOnlyWhatTheCardHolds)
{
    AgentTimelineTexts *texts = AgentTimelineTexts::create(nullptr, nullptr);
    // Builds a card from a name, its output and optional arguments, going through the same value
    // conversion for every case.
    const auto card = [texts](const QString &name, const QString &content, const Json &arguments = Json::object()) {
        AgentChatMessage message = toolMessage(name, arguments);
        message.content = content;
        return texts->toolCard(agentChatMessageValue(message));
    };
    // Output made only of whitespace counts as empty, so the card cannot be expanded.
    EXPECT_FALSE(card(QStringLiteral("run_command"), QStringLiteral("  \n"))[QStringLiteral("expandable")].toBool())
        << "no output, no results: nothing to open";
    EXPECT_TRUE(card(QStringLiteral("run_command"), QStringLiteral("ok"))[QStringLiteral("expandable")].toBool());

    const QString png = QStringLiteral("data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
    // The content is far from empty here, yet the card stays closed: for a picture the content is
    // a data URL, which is counted as an image and not offered as text.
    const QVariantMap image = card(QStringLiteral("ImageGeneration"), png);
    EXPECT_EQ(image[QStringLiteral("imageCount")].toInt(), 1);
    EXPECT_FALSE(image[QStringLiteral("expandable")].toBool()) << "images show at once; the text never opens";

    // The results travel as JSON text in the message content, hence the dump. One entry in the
    // results array gives one web result, and that also makes the card expandable.
    const Json results{{"results", Json::array({Json{{"title", "Qt"}, {"url", "https://www.qt.io/"}}})}};
    const QVariantMap search = card(QStringLiteral("WebSearch"), QString::fromStdString(results.dump()));
    EXPECT_EQ(search[QStringLiteral("webResults")].toList().size(), 1);
    EXPECT_TRUE(search[QStringLiteral("expandable")].toBool());
    delete texts;
}

} // namespace
