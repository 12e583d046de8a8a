#include "agent/panel/agent_workspace_tree_model.h"

void AgentWorkspaceTreeModel::setSource(AgentWorkspaceRailController *source)
{
    if (source == source_.data())
        return;
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_)
        connect(source_, &AgentWorkspaceRailController::filesChanged, this, &AgentWorkspaceTreeModel::rebuild);
    rebuild();
    Q_EMIT sourceChanged();
}

void AgentWorkspaceTreeModel::rebuild()
{
    QList<AgentWorkspaceTreeRow> next =
        source_ ? agentWorkspaceTreeRows(source_->files(), expanded_) : QList<AgentWorkspaceTreeRow>{};
    // A folder row's open state is part of its data: its chevron turns.
    moveRows(rows_, std::move(next), [](const AgentWorkspaceTreeRow &row) { return row.path; });
}

void AgentWorkspaceTreeModel::toggle(const QString &folder)
{
    if (!expanded_.remove(folder))
        expanded_.insert(folder);
    const qsizetype at = std::find_if(rows_.cbegin(), rows_.cend(),
                                      [&folder](const AgentWorkspaceTreeRow &row) { return row.path == folder; })
                         - rows_.cbegin();
    rebuild();
    if (at < rows_.size())
        Q_EMIT dataChanged(index(int(at)), index(int(at)), {ExpandedRole});
}

int AgentWorkspaceTreeModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant AgentWorkspaceTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const AgentWorkspaceTreeRow &row = rows_[index.row()];
    switch (role) {
    case PathRole:
        return row.path;
    case NameRole:
        return row.name;
    case DepthRole:
        return row.depth;
    case IsDirectoryRole:
        return row.isDirectory;
    case ExpandedRole:
        return row.isDirectory && expanded_.contains(row.path);
    case SizeTextRole:
        return row.isDirectory ? QString() : agentWorkspaceSizeText(row.size);
    case IsTextRole:
        return !row.isDirectory && agentWorkspaceIsTextFile(row.name);
    default:
        return {};
    }
}

QHash<int, QByteArray> AgentWorkspaceTreeModel::roleNames() const
{
    return {{PathRole, "path"},           {NameRole, "name"},         {DepthRole, "depth"},  {IsDirectoryRole, "isDirectory"},
            {ExpandedRole, "expanded"}, {SizeTextRole, "sizeText"}, {IsTextRole, "isText"}};
}
