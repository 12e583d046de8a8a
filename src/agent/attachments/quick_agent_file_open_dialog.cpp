/*
 * Shows a multi-select file dialog for one pick and turns the chosen URLs into names and local
 * paths, leaving the content unset for the caller to read.
 */
#include "agent/attachments/quick_agent_file_open_dialog.h"

#include "agent/attachments/quick_file_dialog.h"

#include <QFileInfo>
#include <QUrl>

QuickAgentFileOpenDialog::QuickAgentFileOpenDialog(QQmlEngine *engine, QWindow *parentWindow, QObject *parent)
    : QObject(parent), engine_(engine), parentWindow_(parentWindow)
{
}

QCoro::Task<QList<AgentPickedFile>> QuickAgentFileOpenDialog::open(QStringList extensions)
{
    QuickFileDialog dialog(engine_.data(), parentWindow_.data(), "OpenFiles");
    if (!dialog.dialog())
        co_return QList<AgentPickedFile>{};
    QStringList patterns;
    for (const QString &extension : std::as_const(extensions))
        patterns.append(QStringLiteral("*.") + extension);
    // Qt separates the patterns of one filter with spaces, so "png" and "jpg" become the single
    // entry "*.png *.jpg".
    dialog.dialog()->setProperty("nameFilters", QStringList{patterns.join(QLatin1Char(' '))});

    // This object may be destroyed while the dialog is open; the pick then ends empty, just like a
    // cancelled one.
    QPointer<QuickAgentFileOpenDialog> self(this);
    if (!co_await dialog.exec() || !self)
        co_return QList<AgentPickedFile>{};

    QList<AgentPickedFile> files;
    for (const QUrl &url : dialog.dialog()->property("selectedFiles").value<QList<QUrl>>()) {
        const QString path = url.toLocalFile();
        files.append({QFileInfo(path).fileName(), path, std::nullopt});
    }
    co_return files;
}
