#pragma once

#include <QAbstractListModel>
#include <QJSValue>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The picker's category groups as a list model whose rows keep their identity (the
// group id) across searches: a group that stays keeps its delegate and its grid, so a
// keystroke only adds and removes the cards that change. The picker keeps every group
// of the series in it, with no items while the search matches none of them, so a search
// that empties a group and the next that refills it build no cards. Roles: groupId,
// title, items.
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
        QVariantList items;
        // The same items as a script array whose elements are the same objects on every
        // search (undefined without a script engine): the views then tell a card that
        // stays from a new one by identity, and a keystroke converts no items.
        QJSValue scriptItems;
    };

    enum Role { GroupIdRole = Qt::UserRole + 1, TitleRole, ItemsRole };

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
    int shownCount_ = 0;
};
