#pragma once

#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

// The decoded content of a small JSON file written by the runtime (dataset metadata,
// checkpoint records, policy configuration); none when it cannot be read or decoded.
// Read-only: unlike the stores, nothing is moved aside.
std::optional<nlohmann::ordered_json> readLeRobotJsonFile(const QString &path);

// The file exists as a file (links followed); a folder in its place does not count.
bool leRobotFileExists(const QString &path);
// The folder exists as a folder (links followed).
bool leRobotFolderExists(const QString &path);
