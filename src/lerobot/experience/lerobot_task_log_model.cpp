/*
 * Stores task output as chunks plus an index of line slices, and shows rows to the view only when
 * they are announced. Both append paths go through one indexer, which grows the index without
 * telling the view; announce() then publishes the difference between the indexed and the announced
 * count. A line cut between chunks keeps its row, and its joined text overrides the slice.
 */
#include "lerobot/experience/lerobot_task_log_model.h"

#include <utility>

int LeRobotTaskLogModel::rowCount(const QModelIndex &parent) const
{
    // Counts announced rows, not indexed ones, so the view never sees a row before its insertion
    // signal.
    return parent.isValid() ? 0 : int(announced_);
}

QVariant LeRobotTaskLogModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || index.parent().isValid() || index.row() < 0 || index.row() >= announced_)
        return {};
    return line(index.row());
}

QHash<int, QByteArray> LeRobotTaskLogModel::roleNames() const
{
    // One role, so a delegate reads it as modelData, as it does a plain list of lines.
    return {{Qt::DisplayRole, QByteArrayLiteral("line")}};
}

void LeRobotTaskLogModel::appendOutput(const QString &chunk)
{
    indexChunk(chunk, true);
}

void LeRobotTaskLogModel::appendLine(const QString &text)
{
    indexChunk(text, false);
}

void LeRobotTaskLogModel::indexChunk(const QString &chunk, bool continuesOutput)
{
    const qsizetype index = chunks_.size();
    chunks_.append(chunk);
    qsizetype start = 0;
    // With "ab" then "c\nd", row 0 becomes "abc", start moves to 2, and "d" becomes row 1, open in
    // its turn.
    if (continuesOutput && openRow_ >= 0) {
        const qsizetype end = chunk.indexOf(u'\n');
        const qsizetype length = end < 0 ? chunk.size() : end;
        if (length > 0) {
            // line() returns text joined earlier, so a line cut across three or more chunks keeps
            // growing.
            joined_.insert(openRow_, line(int(openRow_)) + chunk.left(length));
            // A row not yet announced needs no change signal: its insertion makes the view read
            // it.
            if (openRow_ < announced_ && (firstChanged_ < 0 || openRow_ < firstChanged_))
                firstChanged_ = openRow_;
        }
        if (end < 0)
            return; // the line is still open
        start = end + 1;
        if (start == chunk.size()) {
            openRow_ = -1;
            return;
        }
    }
    // Also reached from appendLine(), so output after a status line starts a new row.
    openRow_ = -1;
    for (;;) {
        const qsizetype end = chunk.indexOf(u'\n', start);
        if (end < 0) {
            // The text after the last break, unless the break ended the chunk.
            if (start < chunk.size() || start == 0) {
                lines_.append({index, start, chunk.size() - start});
                if (continuesOutput && start < chunk.size())
                    openRow_ = lines_.size() - 1;
            }
            return;
        }
        lines_.append({index, start, end - start});
        start = end + 1;
    }
}

bool LeRobotTaskLogModel::announce()
{
    const qsizetype changed = std::exchange(firstChanged_, -1);
    // The range runs to the last announced row, covering later rows that were continued too.
    if (changed >= 0)
        Q_EMIT dataChanged(createIndex(int(changed), 0), createIndex(int(announced_ - 1), 0));
    if (lines_.size() == announced_)
        return changed >= 0;
    beginInsertRows(QModelIndex(), int(announced_), int(lines_.size() - 1));
    announced_ = lines_.size();
    endInsertRows();
    return true;
}

void LeRobotTaskLogModel::clear()
{
    if (chunks_.isEmpty())
        return;
    beginResetModel();
    chunks_.clear();
    lines_.clear();
    joined_.clear();
    openRow_ = -1;
    firstChanged_ = -1;
    announced_ = 0;
    endResetModel();
}

QString LeRobotTaskLogModel::line(int row) const
{
    if (row < 0 || row >= lines_.size())
        return {};
    if (const auto joined = joined_.constFind(row); joined != joined_.cend())
        return *joined;
    const Line &at = lines_.at(row);
    return chunks_.at(at.chunk).mid(at.start, at.length);
}
