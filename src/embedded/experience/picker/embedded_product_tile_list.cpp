/*
 * Holds one row per product of a group and expresses a search purely as slot numbers, so rows are
 * neither inserted nor removed while typing. setItems() sets the rows with every card hidden, and
 * show() must follow to give them slots.
 */
#include "embedded/experience/picker/embedded_product_tile_list.h"

EmbeddedProductTileList::EmbeddedProductTileList(QObject *parent)
    : QAbstractListModel(parent)
{
}

int EmbeddedProductTileList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(tiles_.size());
}

QVariant EmbeddedProductTileList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= tiles_.size())
        return {};
    const Tile &tile = tiles_[index.row()];
    switch (role) {
    case TileIdRole: return tile.id;
    case ItemDataRole: return tile.item;
    case SlotRole: return tile.slot;
    default: return {};
    }
}

QHash<int, QByteArray> EmbeddedProductTileList::roleNames() const
{
    return {{TileIdRole, "tileId"}, {ItemDataRole, "itemData"}, {SlotRole, "slot"}};
}

void EmbeddedProductTileList::setItems(const QVariantList &items)
{
    QList<Tile> tiles;
    tiles.reserve(items.size());
    for (const QVariant &item : items)
        tiles.append({item.toMap().value(QStringLiteral("id")).toString(), item, -1});
    // Slots are left out of the comparison, and lists of different length count as unequal. On a
    // match the current slots survive.
    const bool same = std::equal(tiles.cbegin(), tiles.cend(), tiles_.cbegin(), tiles_.cend(),
                                 [](const Tile &a, const Tile &b) { return a.id == b.id && a.item == b.item; });
    if (same)
        return;
    beginResetModel();
    tiles_ = std::move(tiles);
    endResetModel();
    if (shownCount_ != 0) {
        shownCount_ = 0;
        Q_EMIT shownCountChanged();
    }
}

// Neighbouring changed rows are reported as one range. With a, b, c in slots 0, 1, 2 and ids a and
// c, row 0 keeps slot 0, b gets -1 and c moves to 1, so a single signal covers rows 1 to 2.
void EmbeddedProductTileList::show(const QSet<QString> &ids)
{
    int next = 0;
    int changedFrom = -1;
    const auto report = [&](int end) {
        if (changedFrom >= 0)
            Q_EMIT dataChanged(index(changedFrom), index(end - 1), {SlotRole});
        changedFrom = -1;
    };
    for (int row = 0; row < tiles_.size(); ++row) {
        const int slot = ids.contains(tiles_[row].id) ? next++ : -1;
        if (slot == tiles_[row].slot) {
            report(row);
            continue;
        }
        tiles_[row].slot = slot;
        if (changedFrom < 0)
            changedFrom = row;
    }
    // Reports a run that reaches the last row, which no unchanged row has closed.
    report(int(tiles_.size()));
    if (next != shownCount_) {
        shownCount_ = next;
        Q_EMIT shownCountChanged();
    }
}
