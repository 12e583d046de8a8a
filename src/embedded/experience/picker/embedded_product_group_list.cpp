/*
 * Turns a freshly computed list of category groups into the smallest set of row changes, so a view
 * keeps its delegates while the user types. replace() drops the vanished groups, then walks the
 * new list in order, inserting what is missing and updating the rest. groups_ and tiles_ run in
 * parallel, so each insertion or removal must touch both at the same row.
 */
#include "embedded/experience/picker/embedded_product_group_list.h"

#include "embedded/experience/picker/embedded_product_tile_list.h"

#include <QSet>

#include <algorithm>

EmbeddedProductGroupList::EmbeddedProductGroupList(QObject *parent)
    : QAbstractListModel(parent)
{
}

int EmbeddedProductGroupList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(groups_.size());
}

QVariant EmbeddedProductGroupList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= groups_.size())
        return {};
    const Group &group = groups_[index.row()];
    switch (role) {
    case GroupIdRole: return group.id;
    case TitleRole: return group.title;
    case ShownRole: return !group.items.isEmpty();
    case TilesRole: return QVariant::fromValue(tiles_[index.row()]);
    default: return {};
    }
}

QHash<int, QByteArray> EmbeddedProductGroupList::roleNames() const
{
    return {{GroupIdRole, "groupId"}, {TitleRole, "title"}, {ShownRole, "shown"}, {TilesRole, "tiles"}};
}

// With rows A, B, C and new groups A, C, D, the first pass removes B, C is then found at row 1 and
// stays, and D is inserted at row 2.
void EmbeddedProductGroupList::replace(QList<Group> groups)
{
    const int before = count();
    QSet<QString> wanted;
    for (const Group &group : groups)
        wanted.insert(group.id);
    // Going from the back keeps the rows still to be visited at their old numbers after a removal.
    for (int row = int(groups_.size()) - 1; row >= 0; --row) {
        if (!wanted.contains(groups_[row].id)) {
            beginRemoveRows({}, row, row);
            groups_.removeAt(row);
            EmbeddedProductTileList *gone = tiles_.takeAt(row);
            endRemoveRows();
            // Deferred until the event loop runs, so whatever still refers to the tile list while
            // the removal is handled finds a live object.
            gone->deleteLater();
        }
    }
    for (int row = 0; row < groups.size(); ++row) {
        const bool stays = row < groups_.size() && groups_[row].id == groups[row].id;
        if (!stays) {
            beginInsertRows({}, row, row);
            groups_.insert(row, {groups[row].id, groups[row].title, {}, {}});
            tiles_.insert(row, new EmbeddedProductTileList(this));
            endInsertRows();
        }
        Group &group = groups_[row];
        EmbeddedProductTileList *tiles = tiles_[row];
        if (group.allItems != groups[row].allItems) {
            group.allItems = groups[row].allItems;
            tiles->setItems(group.allItems);
        }
        const bool wasShown = !group.items.isEmpty();
        group.items = groups[row].items;
        // Skipping show() leaves the slots as they were, so a group that comes back with the same
        // cards reports no slot changes.
        if (group.items.isEmpty()) {
            if (wasShown)
                Q_EMIT dataChanged(index(row), index(row), {ShownRole});
            continue;
        }
        QSet<QString> shown;
        for (const QVariant &item : std::as_const(group.items))
            shown.insert(item.toMap().value(QStringLiteral("id")).toString());
        // The slots are set before the group is announced as shown, so a view that reveals it
        // finds the cards in place.
        tiles->show(shown);
        if (!wasShown)
            Q_EMIT dataChanged(index(row), index(row), {ShownRole});
    }
    if (count() != before)
        Q_EMIT countChanged();
    const int shown = int(std::count_if(groups_.cbegin(), groups_.cend(), [](const Group &group) { return !group.items.isEmpty(); }));
    if (shown != shownCount_) {
        shownCount_ = shown;
        Q_EMIT shownCountChanged();
    }
}
