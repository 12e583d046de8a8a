#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

// Names and writes of files saved from the device to this computer.

// A name any desktop file system accepts: reserved characters and control characters
// become "_", a trailing run of dots and spaces becomes one "_", Windows device names
// get a leading "_" (a:b?.txt -> a_b_.txt, con.txt -> _con.txt).
QString codeSafeLocalDownloadName(const QString &name);

// folder/name made safe, or "name (N)" after the whole name when that is taken.
QString codeAvailableLocalDownloadPath(const QString &folder, const QString &name);

namespace CodeLocalFiles {
// The safe form of name, numbered "stem (N)ext" when already among used; added to used.
QString availableLocalName(const QString &name, QSet<QString> &used);
// Writes bytes beside target and renames them into place; the previous file is kept
// aside until then and put back on failure. Throws FileSystemException.
void writeFileAtomically(const QString &target, const QByteArray &bytes);
} // namespace CodeLocalFiles
