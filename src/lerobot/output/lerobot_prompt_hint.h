#pragma once

#include <QString>

#include <optional>

enum class LeRobotPromptKind { calibrationExisting, calibrationNeutral, calibrationRange, calibrationSaved };

// What an interactive tool is asking, in the user's words, and the stdin lines the
// on-screen buttons send ("" is a bare Enter). A hint without a kind is a notice.
struct LeRobotPromptHint {
    QString message;
    std::optional<LeRobotPromptKind> kind;
    std::optional<QString> input;
    std::optional<QString> primaryLabel;
    std::optional<QString> secondaryInput;
    std::optional<QString> secondaryLabel;

    bool operator==(const LeRobotPromptHint &) const = default;
};
