#pragma once

#include "workbench/file_transfer/file_entry.h"

#include <QString>

// Path arithmetic shared by both panes; paths use "/" on both sides.
namespace FileTransferPaths {

// base + "/" + name ("/" not doubled); ".." gives the parent of base.
QString join(const QString &base, const QString &name);
// "/home/pi/" gives "/home"; "/" and "" stay; a path without "/" is returned unchanged.
QString parent(const QString &path);
// Directories first, then by lower-cased name.
bool lessThan(const FileEntry &a, const FileEntry &b);
// Whether a name given by a peer is one path component that stays in its folder: not
// empty, not "." or "..", and without "/", "\" or NUL.
bool isSingleComponent(const QString &name);

} // namespace FileTransferPaths
