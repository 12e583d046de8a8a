#pragma once

#include <QAbstractListModel>
#include <QList>

#include <algorithm>

// A list model that moves to a new list with the fewest reports: rows whose key is
// unchanged stay (reported only when their data changed), rows after the first key that
// differs are removed and the new ones inserted. Views thus keep the delegates, and
// their state, of every row that is still there.
class AgentKeyedListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

protected:
    template<typename Row, typename KeyOf>
    void moveRows(QList<Row> &current, QList<Row> next, KeyOf keyOf)
    {
        moveRows(current, std::move(next), keyOf, [](const Row &, const Row &) { return QList<int>(); });
    }

    // The same, reporting a changed row with the roles changedRoles(old, new) names (none:
    // every role), so a view updates only what those roles feed.
    template<typename Row, typename KeyOf, typename ChangedRoles>
    void moveRows(QList<Row> &current, QList<Row> next, KeyOf keyOf, ChangedRoles changedRoles)
    {
        qsizetype same = 0;
        const qsizetype common = std::min(current.size(), next.size());
        while (same < common && keyOf(current[same]) == keyOf(next[same]))
            ++same;
        for (qsizetype i = 0; i < same; ++i) {
            if (current[i] == next[i])
                continue;
            const QList<int> roles = changedRoles(current[i], next[i]);
            current[i] = std::move(next[i]);
            Q_EMIT dataChanged(index(int(i)), index(int(i)), roles);
        }
        if (same < current.size()) {
            beginRemoveRows({}, int(same), int(current.size() - 1));
            current.erase(current.begin() + same, current.end());
            endRemoveRows();
        }
        if (same < next.size()) {
            beginInsertRows({}, int(same), int(next.size() - 1));
            for (qsizetype i = same; i < next.size(); ++i)
                current.append(std::move(next[i]));
            endInsertRows();
        }
    }
};
