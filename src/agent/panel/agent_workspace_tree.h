#pragma once

#include "agent/remote_tools/agent_workspace_file.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// One visible line of the project tree: a folder or a file, with its depth.
struct AgentWorkspaceTreeRow {
    QString path;
    QString name;
    int depth = 0;
    bool isDirectory = false;
    qint64 size = 0;

    bool operator==(const AgentWorkspaceTreeRow &) const = default;
};

// The project's flat file listing indexed by folder in one pass (folders come from the
// files' paths; the service lists no folders). Indexing a large listing is the costly
// part, so it is done once per listing, off the UI thread; the rows are then walked from
// it on every opened or closed folder.
struct AgentWorkspaceTreeIndex {
    QList<AgentWorkspaceFile> files;
    QHash<QString, QList<QString>> folders;         // folder path -> child folder paths, sorted
    QHash<QString, QList<qsizetype>> filesOfFolder; // folder path -> file positions, listing order
};

AgentWorkspaceTreeIndex agentWorkspaceTreeIndex(QList<AgentWorkspaceFile> files);

// The rows of the tree: within each folder its sub-folders come first, sorted by path,
// each followed by its own rows when it is expanded, then its files in the service's
// order.
QList<AgentWorkspaceTreeRow> agentWorkspaceTreeRowsOfIndex(const AgentWorkspaceTreeIndex &index,
                                                           const QSet<QString> &expanded);
QList<AgentWorkspaceTreeRow> agentWorkspaceTreeRows(const QList<AgentWorkspaceFile> &files,
                                                    const QSet<QString> &expanded);

// Whether the preview can open a file of this name: known text names and extensions.
bool agentWorkspaceIsTextFile(const QString &name);

// "512 B", "2.0 KB" (one decimal under 10 KB), "15 KB", "3.5 MB".
QString agentWorkspaceSizeText(qint64 bytes);
