#pragma once

#include "workbench/file_transfer/transfer_task.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The transfer queue for its list view, in queue order.
class TransferTaskListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The queue belongs to a file transfer session.")

public:
    enum Role {
        TaskIdRole = Qt::UserRole + 1,
        NameRole,
        DirectionRole,
        StatusRole,
        ProgressRole,
        HasSizeRole,
        SizeTextRole,
        LocalPathRole,
        RemotePathRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Takes the queue as it is now: rows of the same tasks are updated in place, tasks
    // added at the end are inserted, anything else resets the list.
    void sync(const QList<TransferTask> &tasks);

private:
    QList<TransferTask> tasks_;
};
