#pragma once

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

// A web or file search result found in a provider tool's output.
struct AgentProviderWebResult {
    QString title;
    QString url; // http or https; empty for a result that only has a title
    QString source; // the site's name or host, or "web"

    bool operator==(const AgentProviderWebResult &) const = default;
};

// Results in the output (as JSON) and in the arguments, one per address (or title)
// ignoring case. Never fails on malformed provider output.
QList<AgentProviderWebResult> agentProviderWebResults(const nlohmann::ordered_json &arguments, const QString &output);
