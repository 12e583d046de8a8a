#pragma once

#include "workbench/file_transfer/file_entry.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// One pane's folder listing for its list view, with the pane's selection. The texts
// of a row are made when the row is shown, so a folder of thousands of entries costs
// nothing until it is scrolled to.
class FileEntryListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Listings belong to a file transfer session.")

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        IsDirectoryRole,
        SizeTextRole,
        TypeTextRole,
        DateTextRole,
        SelectedRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<FileEntry> &entries() const { return entries_; }
    // The entry of that name, or none.
    const FileEntry *entryNamed(const QString &name) const;
    void setEntries(QList<FileEntry> entries);

    // The selected names in the order they were picked. Only rows whose mark changed
    // are announced.
    const QStringList &selection() const { return selection_; }
    void toggle(const QString &name);
    void clearSelection();

private:
    void setSelection(const QStringList &names);

    QList<FileEntry> entries_;
    QHash<QString, int> rowOfName_;
    QStringList selection_;
};
