#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <optional>

// The two arrangements of the desktop Code panel; stored by name.
enum class CodeWorkspaceLayoutMode { classic, vscode };

// What the code workspace remembers per device.
struct CodeWorkspacePreferences {
    static constexpr int kMaxRecentRoots = 8;

    QString rootPath;
    bool autoSave = true;
    QStringList recentRoots; // most recent first, no blanks, no duplicates, at most 8
    CodeWorkspaceLayoutMode layoutMode = CodeWorkspaceLayoutMode::classic;

    // The one shared default: empty root, auto-save on, no recent roots, classic.
    static const CodeWorkspacePreferences &defaults();

    CodeWorkspacePreferences copyWith(std::optional<QString> rootPath, std::optional<bool> autoSave = std::nullopt,
                                      std::optional<QStringList> recentRoots = std::nullopt,
                                      std::optional<CodeWorkspaceLayoutMode> layoutMode = std::nullopt) const;

    // The device's object: "rootPath" (only when set), "autoSave", "layoutMode",
    // "recentRoots" (only when not empty), in this order.
    nlohmann::ordered_json toJson() const;
    // Tolerant: each bad member falls back to its default on its own.
    static CodeWorkspacePreferences fromJson(const nlohmann::ordered_json &value);

    bool operator==(const CodeWorkspacePreferences &) const = default;
};
