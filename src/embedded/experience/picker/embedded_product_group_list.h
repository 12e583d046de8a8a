#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The picker's category groups as a list model whose rows keep their identity (the
// group id) across searches. The picker keeps every group of the series in it; each
// group's cards are a tile list of all its products in which a keystroke only moves
// cards between slots, so the view builds and converts nothing per search. A group the
// search misses is hidden as it was (`shown` false, its slots left alone) and shows again
// with only the cards that changed. Roles: groupId, title, shown, tiles.
class EmbeddedProductTileList;

class EmbeddedProductGroupList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the picker's model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Groups that have items.
    Q_PROPERTY(int shownCount READ shownCount NOTIFY shownCountChanged)

public:
    struct Group {
        QString id;
        QString title;
        // The items the search shows, in order.
        QVariantList items;
        // Every item of the group, in order; the items above are among them.
        QVariantList allItems;
    };

    enum Role { GroupIdRole = Qt::UserRole + 1, TitleRole, ShownRole, TilesRole };

    explicit EmbeddedProductGroupList(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(groups_.size()); }
    int shownCount() const { return shownCount_; }
    const QList<Group> &groups() const { return groups_; }

    // Moves to the new groups: rows of groups that went are removed, rows of new groups
    // inserted, the items of the groups that stay updated. The relative order of groups
    // that stay must be the same in both lists (the picker's category order is fixed).
    void replace(QList<Group> groups);

Q_SIGNALS:
    void countChanged();
    void shownCountChanged();

private:
    QList<Group> groups_;
    // One per group, in the same order; owned by the list.
    QList<EmbeddedProductTileList *> tiles_;
    int shownCount_ = 0;
};
