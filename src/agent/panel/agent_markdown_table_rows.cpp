/*
 * Converts rows between QML's nested variant lists and string lists, and serves each row as one
 * model entry whose single role holds all its cells.
 */
#include "agent/panel/agent_markdown_table_rows.h"

QVariantList AgentMarkdownTableRows::rows() const
{
    QVariantList rows;
    // Each QStringList goes in as one variant, so the rows stay nested.
    for (const QStringList &row : rows_)
        rows.append(row);
    return rows;
}

void AgentMarkdownTableRows::setRows(const QVariantList &rows)
{
    QList<QStringList> next;
    next.reserve(rows.size());
    for (const QVariant &row : rows)
        next.append(row.toStringList());
    // Assigning equal rows again emits nothing.
    if (next == rows_)
        return;
    // Rows have no identity of their own: each keeps its place.
    moveRows(rows_, std::move(next), [](const QStringList &) { return 0; });
    Q_EMIT rowsChanged();
}

int AgentMarkdownTableRows::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant AgentMarkdownTableRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size() || role != CellsRole)
        return {};
    return rows_[index.row()];
}

QHash<int, QByteArray> AgentMarkdownTableRows::roleNames() const
{
    return {{CellsRole, "cells"}};
}
