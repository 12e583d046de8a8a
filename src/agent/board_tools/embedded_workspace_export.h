#pragma once

#include <QDateTime>
#include <QString>
#include <qcoro/qcorotask.h>

// A board project saved as a ZIP file by the user: its proposed file name, and the
// packing of a project folder (EmbeddedWorkspaceZip).
class EmbeddedWorkspaceExport {
public:
    // The title with characters no file system takes (and control characters) as "_",
    // trimmed, "orvexcode" when empty; then "-yyyyMMdd-HHmm.zip".
    static QString suggestedFileName(const QString &title, const QDateTime &time);

    // Packs folder into outputFile under rootName; gives the file's size. A missing
    // folder or one with nothing to export throws EmbeddedWorkspaceExportException.
    static QCoro::Task<qint64> writeZip(QString outputFile, QString rootName, QString folder);
};
