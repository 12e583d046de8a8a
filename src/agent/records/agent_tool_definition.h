#pragma once

#include <QString>
#include <nlohmann/json.hpp>

// One tool offered to the model.
struct AgentToolDefinition {
    using Json = nlohmann::ordered_json;

    QString name;
    QString description;
    Json parameters = Json::object(); // JSON Schema of the arguments

    // The function-tool form sent to models.
    Json toJson() const;

    bool operator==(const AgentToolDefinition &) const = default;
};
