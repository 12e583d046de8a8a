#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <nlohmann/json.hpp>

#include <optional>

// An image found in a provider tool's output: decoded bytes for data URLs and Base64,
// or a web address (not fetched). source is also its identity.
struct AgentProviderImageArtifact {
    QString source;
    QString title;
    QString mimeType; // never empty
    std::optional<QByteArray> bytes;
    std::optional<QUrl> uri;

    bool operator==(const AgentProviderImageArtifact &) const = default;
};

// Images in the output (as JSON, then the whole text) and in the arguments, one per
// distinct source. Never fails on malformed provider output.
QList<AgentProviderImageArtifact> agentProviderImageArtifacts(const nlohmann::ordered_json &arguments,
                                                              const QString &output);
