#pragma once

#include "agent/artifacts/agent_provider_image_artifact.h"
#include "agent/records/agent_tool_status.h"

#include <QList>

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
    // Images found in the whole output before it was cut for display (generated images
    // are far longer than the cut); empty when the output was not cut.
    QList<AgentProviderImageArtifact> imagesBeforeCut;

    bool operator==(const AgentProviderToolEvent &) const = default;
};
