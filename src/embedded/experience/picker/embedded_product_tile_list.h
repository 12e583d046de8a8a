#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// Every product card of one picker group, in the group's order, whether the search
// shows it or not: a row keeps its card for as long as the group lists the product,
// and the search only moves cards between slots. Roles: tileId, itemData (the same
// item object for as long as the row lives), slot (its place among the shown cards,
// -1 while the search misses it).
class EmbeddedProductTileList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the picker's group list")
    Q_PROPERTY(int shownCount READ shownCount NOTIFY shownCountChanged)

public:
    enum Role { TileIdRole = Qt::UserRole + 1, ItemDataRole, SlotRole };

    explicit EmbeddedProductTileList(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int shownCount() const { return shownCount_; }

    // The group's items ({id, ...} maps); other ids than before start the rows again,
    // every card hidden.
    void setItems(const QVariantList &items);
    // Shows the cards of these ids in row order, hides the rest; only rows whose slot
    // changes are reported.
    void show(const QSet<QString> &ids);

Q_SIGNALS:
    void shownCountChanged();

private:
    struct Tile {
        QString id;
        QVariant item;
        int slot = -1;
    };

    QList<Tile> tiles_;
    int shownCount_ = 0;
};
