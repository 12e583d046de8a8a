/*
 * Serves a folder listing to a QML view and keeps the selection as names rather than rows. A hash
 * from name to row, rebuilt with each listing, links the two. toggle() and clearSelection() both
 * go through setSelection(), which works out the rows to repaint.
 */
#include "workbench/file_transfer/file_entry_list_model.h"

#include "workbench/file_transfer/file_transfer_format.h"

int FileEntryListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invalid root index has rows.
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant FileEntryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= entries_.size())
        return {};
    const FileEntry &entry = entries_.at(index.row());
    switch (role) {
    case NameRole:
        return entry.name;
    case IsDirectoryRole:
        return entry.isDirectory;
    case SizeTextRole:
        return entry.isDirectory ? QStringLiteral("--") : FileTransferFormat::bytes(entry.size);
    case TypeTextRole:
        return FileTransferFormat::type(entry);
    case DateTextRole:
        return FileTransferFormat::date(entry.modified);
    case SelectedRole:
        return selection_.contains(entry.name);
    default:
        return {};
    }
}

QHash<int, QByteArray> FileEntryListModel::roleNames() const
{
    return {
        {NameRole, "name"},         {IsDirectoryRole, "isDirectory"}, {SizeTextRole, "sizeText"},
        {TypeTextRole, "typeText"}, {DateTextRole, "dateText"},       {SelectedRole, "selected"},
    };
}

void FileEntryListModel::setEntries(QList<FileEntry> entries)
{
    // The row hash is rebuilt inside the reset, so views never see it out of step with the
    // entries. selection_ is left as it is.
    beginResetModel();
    entries_ = std::move(entries);
    rowOfName_.clear();
    rowOfName_.reserve(entries_.size());
    for (int row = 0; row < entries_.size(); ++row)
        rowOfName_.insert(entries_.at(row).name, row);
    endResetModel();
}

const FileEntry *FileEntryListModel::entryNamed(const QString &name) const
{
    const int row = rowOfName_.value(name, -1);
    // Points into entries_, so it must not be kept past the next setEntries().
    return row >= 0 ? &entries_.at(row) : nullptr;
}

void FileEntryListModel::toggle(const QString &name)
{
    // Works on a copy, because setSelection() needs the old selection to find what changed.
    QStringList names = selection_;
    if (!names.removeOne(name))
        names.append(name);
    setSelection(names);
}

void FileEntryListModel::clearSelection()
{
    setSelection({});
}

void FileEntryListModel::setSelection(const QStringList &names)
{
    // Order counts here: the same names picked in another order are stored, though no row is
    // announced.
    if (names == selection_)
        return;
    // Collects rows that lose or gain the mark: going from {a, b} to {b, c} touches a and c. A
    // selected name absent from the listing gives -1 and is skipped below.
    QList<int> touched;
    for (const QString &name : selection_)
        if (!names.contains(name))
            touched.append(rowOfName_.value(name, -1));
    for (const QString &name : names)
        if (!selection_.contains(name))
            touched.append(rowOfName_.value(name, -1));
    // Stored before the signals, since a view may call data() again while handling them.
    selection_ = names;
    for (int row : touched)
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row), {SelectedRole});
}
