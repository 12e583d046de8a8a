/*
 * Converts tool calls between a flat form, with arguments as an object, and the chat form, with
 * arguments as JSON text inside a function object. In both directions, arguments that do not
 * amount to an object become an empty one.
 */
#include "agent/records/agent_tool_call.h"

#include "agent/records/agent_json.h"

using AgentJson::toStd;

AgentToolCall::Json AgentToolCall::toJson() const
{
    Json json = Json::object();
    json["id"] = toStd(id);
    json["name"] = toStd(name);
    json["arguments"] = arguments.is_object() ? arguments : Json::object();
    return json;
}

std::optional<AgentToolCall> AgentToolCall::fromJson(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    AgentToolCall call;
    call.id = AgentJson::text(value, "id");
    call.name = AgentJson::text(value, "name");
    if (call.id.isEmpty() || call.name.isEmpty())
        return std::nullopt;
    // Arguments given as a string are not decoded here, unlike in fromChatJson; they become an
    // empty object.
    call.arguments = AgentJson::objectOr(value, "arguments");
    return call;
}

AgentToolCall::Json AgentToolCall::toChatJson() const
{
    Json function = Json::object();
    function["name"] = toStd(name);
    // The arguments are encoded as a string, so {"a":1} is sent as "{\"a\":1}".
    function["arguments"] = AgentJson::dump(arguments.is_object() ? arguments : Json::object());
    Json json = Json::object();
    json["id"] = toStd(id);
    json["type"] = "function";
    json["function"] = std::move(function);
    return json;
}

// Does not reject anything: a missing id, name or function leaves empty fields, and the caller has
// to check them.
AgentToolCall AgentToolCall::fromChatJson(const Json &value)
{
    AgentToolCall call;
    call.id = AgentJson::text(value, "id");
    const Json &function = AgentJson::at(value, "function");
    call.name = AgentJson::text(function, "name");
    call.arguments = mapArguments(AgentJson::at(function, "arguments"));
    return call;
}

AgentToolCall::Json AgentToolCall::mapArguments(const Json &value)
{
    if (value.is_object())
        return value;
    if (value.is_string()) {
        const auto &text = value.get_ref<const std::string &>();
        // With exceptions off, malformed text gives a discarded value instead of throwing. Valid
        // JSON of another type, such as "[1]", also falls through to the empty object.
        Json decoded = Json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (!decoded.is_discarded() && decoded.is_object())
            return decoded;
    }
    return Json::object();
}
