/*
 * Pins the tool list that is offered to the model: the names, their order, and the exact JSON of
 * selected parameter schemas. The schemas are compared as dumped text, so a change in key order
 * fails as well as a change in content.
 */
#include "agent/board_tools/agent_embedded_tool_catalogue.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

TEST(AgentEmbeddedToolCatalogueTest, TenToolsInOrderWithClosedSchemas)
{
    QStringList names;
    for (const AgentToolDefinition &definition : agentEmbeddedToolDefinitions())
        names << definition.name;
    EXPECT_EQ(names.join(QLatin1Char(',')),
              QStringLiteral("list_directory,read_file,write_file,edit_file,search_files,find_files,list_sketches,"
                             "build,flash,restore_factory"));
    // The indexes follow the order checked above: 1 is read_file, 6 list_sketches, 7 build and 8
    // flash. Moving a tool means changing them too.
    const auto &tools = agentEmbeddedToolDefinitions();
    EXPECT_EQ(tools[1].parameters.dump(),
              R"({"type":"object","required":["path"],"properties":{"path":{"type":"string"},)"
              R"("start_line":{"type":"integer"}},"additionalProperties":false})");
    EXPECT_EQ(tools[6].parameters.dump(), R"({"type":"object","properties":{},"additionalProperties":false})");
    EXPECT_EQ(tools[7].parameters.dump(),
              R"({"type":"object","required":["name"],"properties":{"sketch":{"type":"string"},)"
              R"("name":{"type":"string"}},"additionalProperties":false})");
    EXPECT_EQ(QString::fromStdString(tools[8].parameters["properties"]["name"]["description"].get<std::string>()),
              QStringLiteral("要烧录的固件名称（固件面板中显示的名称）。不填时按上述默认规则选择。"));
    // The name is optional for flash, while build requires it.
    EXPECT_FALSE(tools[8].parameters.contains("required"));
}

} // namespace
