/*
 * Presents the transfer queue to a QML list view from a private copy of the tasks. A caller passes
 * the current queue to sync(), which compares it with that copy and announces the smallest change
 * it can: refreshed rows, appended rows or a full reset. The view then reads the rows back through
 * data(), by the names roleNames() gives the roles.
 */
#include "workbench/file_transfer/transfer_task_list_model.h"

#include "workbench/file_transfer/file_transfer_format.h"

int TransferTaskListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(tasks_.size());
}

QVariant TransferTaskListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= tasks_.size())
        return {};
    const TransferTask &task = tasks_.at(index.row());
    switch (role) {
    case TaskIdRole:
        return QVariant::fromValue(task.id);
    case NameRole:
        return task.name;
    case DirectionRole:
        return int(task.direction);
    case StatusRole:
        return int(task.status);
    case ProgressRole:
        return task.progress();
    case HasSizeRole:
        return task.size >= 1;
    case SizeTextRole:
        return FileTransferFormat::bytes(task.size);
    case LocalPathRole:
        return task.localPath;
    case RemotePathRole:
        return task.remotePath;
    default:
        return {};
    }
}

QHash<int, QByteArray> TransferTaskListModel::roleNames() const
{
    return {
        {TaskIdRole, "taskId"},       {NameRole, "name"},         {DirectionRole, "direction"},
        {StatusRole, "status"},       {ProgressRole, "progress"}, {HasSizeRole, "hasSize"},
        {SizeTextRole, "sizeText"},   {LocalPathRole, "localPath"}, {RemotePathRole, "remotePath"},
    };
}

void TransferTaskListModel::sync(const QList<TransferTask> &tasks)
{
    const qsizetype common = std::min(tasks.size(), tasks_.size());
    // Rows can be kept only when the old list is a prefix of the new one by id. Shown 1,2,3 and
    // given 1,2,3,4, rows 0 to 2 stay and 4 is inserted; given 1,3, the list is reset.
    bool sameTasks = tasks.size() >= tasks_.size();
    for (qsizetype row = 0; sameTasks && row < common; ++row)
        sameTasks = tasks.at(row).id == tasks_.at(row).id;
    if (!sameTasks) {
        beginResetModel();
        tasks_ = tasks;
        endResetModel();
        return;
    }
    for (qsizetype row = 0; row < common; ++row) {
        const TransferTask &now = tasks.at(row);
        TransferTask &shown = tasks_[row];
        // Status and transferred are the fields watched here, so a change in another field alone
        // does not refresh its row.
        if (now.status != shown.status || now.transferred != shown.transferred) {
            shown = now;
            Q_EMIT dataChanged(index(int(row)), index(int(row)), {StatusRole, ProgressRole});
        }
    }
    if (tasks.size() > common) {
        // The last row is inclusive: going from 3 tasks to 4 announces rows 3 to 3.
        beginInsertRows(QModelIndex(), int(common), int(tasks.size() - 1));
        tasks_.append(tasks.mid(common));
        endInsertRows();
    }
}
