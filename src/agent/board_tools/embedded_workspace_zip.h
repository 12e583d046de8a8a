#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

// A board project folder packed into a ZIP file for the user: build output, tool
// folders and system clutter are left out, links and empty folders too.
namespace EmbeddedWorkspaceZip {

// Whether a file, given by its path's parts below the packed folder, is exported.
bool isExported(const QStringList &relativeParts);

// The permission bits an entry gets: the file's own when any execute bit is set,
// else 644.
int storedPermissions(int mode);

struct Entry {
    QString name; // the root name, "/", the path below the folder with "/" between parts
    QString path; // the file on disk
};

// The regular files to pack, in ascending order of their names (code unit by code
// unit). excludedPath (an output file inside the folder) is never listed. Throws
// EmbeddedWorkspaceExportException for a missing folder or one with nothing to
// export, and FileSystemException when the listing fails.
QList<Entry> collect(const QString &rootName, const QString &folder, const QString &excludedPath = {});

// Packs the folder into outputFile (deflate, UTF-8 names) on a worker: into a
// temporary file beside it, renamed into place once complete, so the UI never waits
// and no partial archive is left under the chosen name. Gives the archive's size.
QCoro::Task<qint64> write(QString outputFile, QString rootName, QString folder);

} // namespace EmbeddedWorkspaceZip
