#pragma once

#include "agent/remote_tools/agent_workspace_file.h"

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

// The project's flat file listing as the rows of its tree. The listing is indexed in one
// pass (folders come from the files' paths; the service lists no folders); within each
// folder its sub-folders come first, sorted by path, each followed by its own rows when
// it is expanded, then its files in the service's order.
QList<AgentWorkspaceTreeRow> agentWorkspaceTreeRows(const QList<AgentWorkspaceFile> &files,
                                                    const QSet<QString> &expanded);

// Whether the preview can open a file of this name: known text names and extensions.
bool agentWorkspaceIsTextFile(const QString &name);

// "512 B", "2.0 KB" (one decimal under 10 KB), "15 KB", "3.5 MB".
QString agentWorkspaceSizeText(qint64 bytes);
