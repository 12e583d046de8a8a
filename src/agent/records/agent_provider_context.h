#pragma once

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

// Provider-side items kept with an assistant message so a later request can refer to
// them. Only image-generation references survive, reduced to type, id and output
// format: no generated image data and no other provider item is ever kept.
std::optional<nlohmann::ordered_json> sanitizeAgentProviderContextItem(const nlohmann::ordered_json &value);

// At most 8 distinct references (by type and id), in order; a value that is not an
// array gives none.
QList<nlohmann::ordered_json> sanitizeAgentProviderContextList(const nlohmann::ordered_json &value);
// The same over items already in a list, keeping at most limit of them.
QList<nlohmann::ordered_json> sanitizeAgentProviderContextList(const QList<nlohmann::ordered_json> &items,
                                                               qsizetype limit = 8);

// "type:id" of an item, the identity by which repeats are dropped.
QString agentProviderContextKey(const nlohmann::ordered_json &item);
