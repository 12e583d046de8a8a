#pragma once

#include <QDateTime>
#include <QString>

// Saving a board project as a ZIP archive on this computer.
class EmbeddedWorkspaceExport {
public:
    // The name offered in the save dialog: the title with the characters file systems
    // refuse (and control characters) as "_", trimmed, "orvexcode" when nothing is left;
    // then "-", the date as yyyyMMdd, "-", the time as HHmm and ".zip".
    static QString suggestedFileName(const QString &title, const QDateTime &time);
};
