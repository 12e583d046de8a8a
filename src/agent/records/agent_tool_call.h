#pragma once

#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

// One tool call requested by the model.
struct AgentToolCall {
    using Json = nlohmann::ordered_json;

    QString id;
    QString name;
    Json arguments = Json::object();

    // Flat form {"id", "name", "arguments"}.
    Json toJson() const;
    // Reads the flat form; id and name must be non-empty, arguments that are not an
    // object (a JSON text included) read as an empty object.
    static std::optional<AgentToolCall> fromJson(const Json &value);

    // Chat Completions form: {"id", "type": "function", "function": {"name", "arguments" as JSON text}}.
    Json toChatJson() const;
    // Reads the chat form, leaving empty what is missing (the caller drops such calls).
    static AgentToolCall fromChatJson(const Json &value);

    // Arguments of the chat form: an object as it is, a JSON text of an object decoded,
    // anything else an empty object.
    static Json mapArguments(const Json &value);

    bool operator==(const AgentToolCall &) const = default;
};
