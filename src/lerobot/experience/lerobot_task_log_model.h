#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// Every line of the running task's log as a list the log panel draws on demand: a long
// task's output stays reachable from its first line while the view builds only the rows
// in sight. Output arrives in chunks of many lines, cut wherever the reader's buffer
// ended; a chunk is indexed as it comes (a line cut by the previous chunk continues in
// this one) and its rows are announced in batches, so a flood costs the view one
// insertion per batch.
class LeRobotTaskLogModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the LeRobot task execution")

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Indexes a chunk of the task's output (the break ending a chunk adds no empty row);
    // its first line continues the previous output chunk's last one when that had no
    // break yet. The lines are rows once announced.
    void appendOutput(const QString &chunk);
    // A break in output that is not shown (blank text): the open output line ends.
    void closeOutputLine() { openRow_ = -1; }
    // A line of the screen's own (a status, a notice): a row of its own, never the
    // continuation of output.
    void appendLine(const QString &text);
    // Announces the lines appended or continued since the last call; whether there were any.
    bool announce();
    void clear();
    QString line(int row) const;

private:
    void indexChunk(const QString &chunk, bool continuesOutput);

    // A line is a slice of the chunk it came in (the chunk's text is shared, not copied).
    struct Line {
        qsizetype chunk;
        qsizetype start;
        qsizetype length;
    };
    QStringList chunks_;
    QList<Line> lines_;
    // The rare lines cut between two chunks, joined.
    QHash<qsizetype, QString> joined_;
    qsizetype openRow_ = -1; // the output line still waiting for its break
    qsizetype firstChanged_ = -1; // the first announced row continued since the last announcement
    qsizetype announced_ = 0;
};
