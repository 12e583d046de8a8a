/*
 * Offers the folder tree of the source's listing to views as a flat list of rows. A changed
 * listing is indexed on a pool thread and then rebuilt into target_; a toggled folder changes
 * expanded_ and goes straight to the rebuild with the index at hand. The pacing object then brings
 * rows_ towards target_ in limited steps, and views read only rows_.
 */
#include "agent/panel/agent_workspace_tree_model.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

AgentWorkspaceTreeModel::AgentWorkspaceTreeModel(QObject *parent)
    : AgentKeyedListModel(parent), pacing_([this](qsizetype limit) {
          // The path is the key that identifies a row in both lists.
          return stepRows(rows_, target_, [](const AgentWorkspaceTreeRow &row) { return row.path; }, limit);
      })
{
}

void AgentWorkspaceTreeModel::setSource(AgentWorkspaceRailController *source)
{
    if (source == source_.data())
        return;
    // Otherwise the former source's changes would still start a reindex here.
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_)
        connect(source_, &AgentWorkspaceRailController::filesChanged, this, &AgentWorkspaceTreeModel::reindex);
    // The new source may already hold a listing, so its next signal is not waited for. The task
    // runs on without being awaited.
    reindex();
    Q_EMIT sourceChanged();
}

QCoro::Task<> AgentWorkspaceTreeModel::reindex()
{
    QPointer<AgentWorkspaceTreeModel> self(this);
    // Raised for an empty listing too, so that an index still being built for the one before
    // cannot bring its rows back.
    const int generation = ++indexGeneration_;
    const QList<AgentWorkspaceFile> files = source_ ? source_->files() : QList<AgentWorkspaceFile>{};
    if (files.isEmpty()) {
        index_.reset();
        rebuild();
        co_return;
    }
    QFuture<AgentWorkspaceTreeIndex> indexing = QtConcurrent::run(agentWorkspaceTreeIndex, files);
    AgentWorkspaceTreeIndex index = co_await indexing;
    // The model may be destroyed during the wait, so self is tested before any member is read.
    if (!self || generation != indexGeneration_)
        co_return;
    index_ = std::make_shared<const AgentWorkspaceTreeIndex>(std::move(index));
    rebuild();
}

void AgentWorkspaceTreeModel::rebuild()
{
    target_ = index_ ? agentWorkspaceTreeRowsOfIndex(*index_, expanded_) : QList<AgentWorkspaceTreeRow>{};
    pacing_.restart();
}

void AgentWorkspaceTreeModel::toggle(const QString &folder)
{
    // remove() tells whether the folder was open; if it was not, it is opened.
    if (!expanded_.remove(folder))
        expanded_.insert(folder);
    // Equals rows_.size() when the folder has no row, and the signal below is then left out.
    const qsizetype at = std::find_if(rows_.cbegin(), rows_.cend(),
                                      [&folder](const AgentWorkspaceTreeRow &row) { return row.path == folder; })
                         - rows_.cbegin();
    rebuild();
    // A row holds no open or closed state, so comparing rows cannot reveal this change and the
    // view has to be told.
    if (at < rows_.size())
        Q_EMIT dataChanged(index(int(at)), index(int(at)), {ExpandedRole});
}

int AgentWorkspaceTreeModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant AgentWorkspaceTreeModel::data(const QModelIndex &index, int role) const
{
    // Rows enter gradually, so the limit is rows_, not target_.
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
