#pragma once

#include "agent/panel/agent_keyed_list_model.h"

#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// A table block's rows as a list model for its grid. A streamed table grows by its last
// row or cell: only the rows that changed are reported, so the grid keeps the cells of
// every other row instead of building the whole table again for each piece.
class AgentMarkdownTableRows : public AgentKeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    // Each row a list of cell texts, as the document's "rows" role gives them.
    Q_PROPERTY(QVariantList rows READ rows WRITE setRows NOTIFY rowsChanged)

public:
    enum Role { CellsRole = Qt::UserRole + 1 };

    using AgentKeyedListModel::AgentKeyedListModel;

    QVariantList rows() const;
    void setRows(const QVariantList &rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void rowsChanged();

private:
    QList<QStringList> rows_;
};
