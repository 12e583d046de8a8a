#pragma once

#include <QString>

#include <optional>

// The shell scripts of the file tools and the folder picker. Every outside value
// enters them through shellQuote; each refusal is a message on standard error and
// exit status 126.
namespace AgentRemoteScripts {

// A tool path inside the working root: "", "." and "~" are the root, "~/x" and relative
// paths lie below it, absolute paths must already be inside it. Fails with
// SshConnectionException for "..", paths outside the root and a missing root.
QString resolvePath(const std::optional<QString> &workingRoot, const QString &path);

// Resolves target (symlinks followed) and refuses it unless it lies in boundary; then
// runs command, which names the target as "$ORVEXDECK_RESOLVED_PATH".
QString guardedExistingPath(const QString &target, const QString &command, const QString &boundary);

// Writes the Base64 content to target, creating missing parent folders, refusing any
// parent or target that symlinks leave the root through.
QString guardedWrite(const QString &root, const QString &target, const QString &base64);

// Removes one file (a symlink itself, not what it points to) strictly inside the root.
QString deleteFile(const QString &root, const QString &target);

// Prints "ROOT\t<base64>" and up to 200 "DIR\t<base64>" lines of resolved sub-folders.
QString listDirectories(const QString &home, const QString &candidate);

// Prints the lines offset+1 .. offset+limit of the target, numbered.
QString readWindowCommand(qint64 offset, qint64 limit);

QString grepCommand(const QString &query, const QString &include);
QString findCommand(const QString &pattern);

QString deviceInfo();

// "readlink -f --" of the home folder.
QString homeProbe();

} // namespace AgentRemoteScripts
