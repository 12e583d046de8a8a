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

    // One step towards next when one block of rows changed (a folder opened or closed):
    // the rows between the keys both lists start with and the keys both end with are
    // replaced, so the rows around them keep their delegates, and at most insertLimit of
    // the new ones enter now. Changed rows around the block are reported by runs. Gives
    // whether new rows are still to enter.
    template<typename Row, typename KeyOf>
    bool stepRows(QList<Row> &current, const QList<Row> &next, KeyOf keyOf, qsizetype insertLimit)
    {
        const qsizetype common = std::min(current.size(), next.size());
        qsizetype head = 0;
        while (head < common && keyOf(current[head]) == keyOf(next[head]))
            ++head;
        qsizetype tail = 0;
        while (tail < common - head
               && keyOf(current[current.size() - 1 - tail]) == keyOf(next[next.size() - 1 - tail]))
            ++tail;
        refreshRows(current, next, 0, head, 0);
        refreshRows(current, next, current.size() - tail, current.size(), next.size() - current.size());
        if (const qsizetype removed = current.size() - head - tail; removed > 0) {
            beginRemoveRows({}, int(head), int(head + removed - 1));
            current.remove(head, removed);
            endRemoveRows();
        }
        const qsizetype missing = next.size() - head - tail;
        const qsizetype entering = std::min(missing, insertLimit);
        if (entering > 0) {
            beginInsertRows({}, int(head), int(head + entering - 1));
            current.insert(head, entering, Row());
            std::copy(next.begin() + head, next.begin() + head + entering, current.begin() + head);
            endInsertRows();
        }
        return entering < missing;
    }

private:
    // current[from, to) takes next[from + offset, to + offset), reported by runs of
    // changed rows.
    template<typename Row>
    void refreshRows(QList<Row> &current, const QList<Row> &next, qsizetype from, qsizetype to, qsizetype offset)
    {
        qsizetype run = -1;
        for (qsizetype i = from; i <= to; ++i) {
            const bool changed = i < to && !(current[i] == next[i + offset]);
            if (changed) {
                current[i] = next[i + offset];
                if (run < 0)
                    run = i;
            } else if (run >= 0) {
                Q_EMIT dataChanged(index(int(run)), index(int(i - 1)));
                run = -1;
            }
        }
    }
};
