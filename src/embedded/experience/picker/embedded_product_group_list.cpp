#include "embedded/experience/picker/embedded_product_group_list.h"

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
    case ItemsRole: return group.scriptItems.isArray() ? QVariant::fromValue(group.scriptItems) : QVariant(group.items);
    default: return {};
    }
}

QHash<int, QByteArray> EmbeddedProductGroupList::roleNames() const
{
    return {{GroupIdRole, "groupId"}, {TitleRole, "title"}, {ItemsRole, "items"}};
}

void EmbeddedProductGroupList::replace(QList<Group> groups)
{
    const int before = count();
    QSet<QString> wanted;
    for (const Group &group : groups)
        wanted.insert(group.id);
    for (int row = int(groups_.size()) - 1; row >= 0; --row) {
        if (!wanted.contains(groups_[row].id)) {
            beginRemoveRows({}, row, row);
            groups_.removeAt(row);
            endRemoveRows();
        }
    }
    for (int row = 0; row < groups.size(); ++row) {
        if (row < groups_.size() && groups_[row].id == groups[row].id) {
            if (groups_[row].items != groups[row].items) {
                groups_[row].items = groups[row].items;
                groups_[row].scriptItems = groups[row].scriptItems;
                const QModelIndex changed = index(row);
                Q_EMIT dataChanged(changed, changed, {ItemsRole});
            }
            continue;
        }
        beginInsertRows({}, row, row);
        groups_.insert(row, groups[row]);
        endInsertRows();
    }
    if (count() != before)
        Q_EMIT countChanged();
    const int shown = int(std::count_if(groups_.cbegin(), groups_.cend(), [](const Group &group) { return !group.items.isEmpty(); }));
    if (shown != shownCount_) {
        shownCount_ = shown;
        Q_EMIT shownCountChanged();
    }
}
