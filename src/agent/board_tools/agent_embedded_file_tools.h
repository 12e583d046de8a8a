#pragma once

#include "agent/board_tools/agent_embedded_workspace.h"

#include <QString>

#include <optional>

// The board agent's file tools on its project copy. Every path goes through the
// workspace guard; every failure throws AgentEmbeddedToolException (or the guard's
// AgentWorkspaceException) with the message the model sees.
class AgentEmbeddedFileTools {
public:
    explicit AgentEmbeddedFileTools(AgentEmbeddedWorkspace workspace);

    static constexpr int kOutputCap = 80000;
    static constexpr int kReadWindow = 79600;
    static constexpr int kMatchLimit = 200;

    // A success text longer than the cap keeps its start and end with a note between.
    static QString capOutput(const QString &text);

    QString listDirectory(const QString &path) const;
    QString readFile(const QString &path, std::optional<int> startLine) const;
    QString writeFile(const QString &path, const QString &content) const;
    QString editFile(const QString &path, const QString &oldString, const QString &newString) const;
    QString searchFiles(const QString &query, const QString &path) const;
    QString findFiles(const QString &pattern) const;

    const AgentEmbeddedWorkspace &workspace() const { return workspace_; }

private:
    std::optional<QString> withoutRootPrefix(const QString &path) const;
    QString resolveFileLoose(const QString &path) const;
    QString resolveDirectoryLoose(const QString &path) const;
    QString nearbyListing(const QString &path) const;
    QString editMissDiagnosis(const QString &text, const QString &oldString) const;
    void writeText(const QString &file, const QString &text) const;

    AgentEmbeddedWorkspace workspace_;
};
