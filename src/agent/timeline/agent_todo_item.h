#pragma once

#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

enum class AgentTodoStatus { pending, inProgress, completed };

// One entry of a conversation's to-do list, written by the model through its to-do tools.
struct AgentTodoItem {
    using Json = nlohmann::ordered_json;

    QString content; // trimmed, non-empty
    AgentTodoStatus status = AgentTodoStatus::pending;

    // {"content", "status": "pending" | "in_progress" | "completed"}
    Json toJson() const;
    // Also reads the model's spellings ("done", "in-progress", "active", ...); an unknown
    // status is pending, blank content rejects the entry.
    static std::optional<AgentTodoItem> fromJson(const Json &value);

    bool operator==(const AgentTodoItem &) const = default;
};
