/*
 * Builds the JSON that offers one tool to a model, nesting name, description and parameter schema
 * under "function" beside a "type" field.
 */
#include "agent/records/agent_tool_definition.h"

using Json = AgentToolDefinition::Json;

Json AgentToolDefinition::toJson() const
{
    Json function = Json::object();
    function["name"] = name.toStdString();
    function["description"] = description.toStdString();
    function["parameters"] = parameters;
    Json json = Json::object();
    json["type"] = "function";
    json["function"] = std::move(function);
    return json;
}
