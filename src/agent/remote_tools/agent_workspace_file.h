#pragma once

#include <QString>

// One file of a board project's tree: its path relative to the project copy and its
// size in bytes.
struct AgentWorkspaceFile {
    QString path;
    qint64 size = 0;

    bool operator==(const AgentWorkspaceFile &) const = default;
};
