#pragma once

#include <QString>

#include <functional>

// Path arithmetic on the device (POSIX rules).
namespace CodeRemotePaths {
// One "/" between folder and name.
QString join(const QString &folder, const QString &name);
// The last component of a path.
QString basename(const QString &path);
// The parent folder; "/" for a top-level path.
QString dirname(const QString &path);
// "." and ".." resolved, repeated and trailing "/" removed.
QString normalize(const QString &path);
// A proper descendant: a path is not within itself.
bool isWithin(const QString &path, const QString &folder);
// to for from itself, to + the rest for a path within from, path otherwise.
QString relocated(const QString &path, const QString &from, const QString &to);
// A child path built from a name the device listed: the name must be one path component
// and the result must stay inside folder, else a CodeWorkspaceException stops the work.
QString safeChildPath(const QString &folder, const QString &name);
// The first "stem (N)ext" not among taken; the extension is the part from the last dot
// unless the name's only dot leads it (main.py -> main (1).py, .bashrc -> .bashrc (1)).
QString availableName(const QString &name, const std::function<bool(const QString &)> &taken);
} // namespace CodeRemotePaths
