#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

// One file chosen in a file-open dialog: the content when the dialog delivered it, else
// the path to read it from.
struct AgentPickedFile {
    QString name;
    QString path;
    std::optional<QByteArray> bytes;
};

// The system's file-open dialog, several files selectable.
class AgentFileOpenDialog {
public:
    virtual ~AgentFileOpenDialog() = default;
    // The chosen files; empty when the dialog was cancelled.
    virtual QCoro::Task<QList<AgentPickedFile>> open(QStringList extensions) = 0;
};
