#pragma once

#include "agent/records/agent_date_time.h"

#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

// One line of work with the board code agent on one source package of a product: its
// title follows the conversation, and its folder beside the product's "sessions.json"
// holds what the system keeps for it.
struct EmbeddedAgentSession {
    using Json = nlohmann::ordered_json;

    QString id;
    QString title;
    QString packageId;
    AgentDateTime createdAt;
    AgentDateTime lastOpenedAt;

    struct Changes {
        std::optional<QString> title;
        std::optional<AgentDateTime> lastOpenedAt;
    };
    EmbeddedAgentSession copyWith(const Changes &changes) const;

    // {"id", "title", "packageId", "createdAt", "lastOpenedAt"} in this order.
    Json toJson() const;
    // One item of the file; none for an item the list leaves out. readingTime stands in
    // for times that cannot be read.
    static std::optional<EmbeddedAgentSession> tryParse(const Json &item, const AgentDateTime &readingTime);

    // "embedded:<product id>:<session id>": the name of the session's conversation.
    QString conversationKey(const QString &productId) const;

    // "s" and the time's microseconds since the epoch in base 36.
    static QString idFor(const AgentDateTime &time);
    // Only ids of that shape are taken from the file: an id names a folder to delete.
    static bool isWellFormedId(const QString &id);
    // Local time with milliseconds, three more digits when the microseconds are not
    // zero, and "Z" for a time read in UTC.
    static QString timeText(const AgentDateTime &time);

    bool operator==(const EmbeddedAgentSession &) const = default;
};
