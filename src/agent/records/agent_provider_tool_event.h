#pragma once

#include "agent/records/agent_tool_status.h"

#include <QString>
#include <nlohmann/json.hpp>

// One provider-hosted tool step inside a model turn (web search, file search, code
// interpreter, image generation), as the provider reported it.
struct AgentProviderToolEvent {
    QString id;
    QString name; // "WebSearch", "FileSearch", "CodeInterpreter", "ImageGeneration"
    AgentToolStatus status = AgentToolStatus::running;
    nlohmann::ordered_json arguments = nlohmann::ordered_json::object();
    QString output;
    nlohmann::ordered_json providerContext = nlohmann::ordered_json::object(); // may be empty

    bool operator==(const AgentProviderToolEvent &) const = default;
};
