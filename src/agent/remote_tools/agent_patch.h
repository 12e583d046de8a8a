#pragma once

#include <QList>
#include <QString>

#include <optional>

// One file change of a patch, applied later by exact string replacement: a hunk is a
// pair of old and new text, a new file its whole content, a deletion neither.
struct AgentPatchChange {
    QString path;
    std::optional<QString> oldText;
    std::optional<QString> newText;
    bool isNewFile = false;
    bool isDeletedFile = false;

    bool operator==(const AgentPatchChange &) const = default;
};

// Reads a unified diff or a "*** Begin Patch" envelope into its changes, in patch
// order. Fails with AgentFormatException; nothing is returned partly.
QList<AgentPatchChange> parseAgentPatch(const QString &text);
