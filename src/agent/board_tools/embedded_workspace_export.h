#pragma once

#include <QDateTime>
#include <QString>
#include <qcoro/qcorotask.h>

// Saving a board project as a ZIP archive on this computer.
class EmbeddedWorkspaceExport {
public:
    // The name offered in the save dialog: the title with the characters file systems
    // refuse (and control characters) as "_", trimmed, "orvexcode" when nothing is left;
    // then "-", the date as yyyyMMdd, "-", the time as HHmm and ".zip".
    static QString suggestedFileName(const QString &title, const QDateTime &time);

    // Packs folder into outputFile under rootName (EmbeddedWorkspaceZip) and gives the
    // file's size. A missing folder, or one with nothing to export, throws
    // EmbeddedWorkspaceExportException with the message for the user.
    static QCoro::Task<qint64> writeZip(QString outputFile, QString rootName, QString folder);
};
