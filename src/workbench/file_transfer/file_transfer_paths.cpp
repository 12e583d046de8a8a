/*
 * Pure string work on "/" paths and entry names: no function here reads a disk or resolves a link.
 */
#include "workbench/file_transfer/file_transfer_paths.h"

namespace FileTransferPaths {

QString join(const QString &base, const QString &name)
{
    if (name == u"..")
        return parent(base);
    return base.endsWith(u'/') ? base + name : base + u'/' + name;
}

QString parent(const QString &path)
{
    if (path == u"/" || path.isEmpty())
        return path;
    QString trimmed = path;
    if (trimmed.endsWith(u'/'))
        trimmed.chop(1);
    const int slash = trimmed.lastIndexOf(u'/');
    if (slash < 0)
        return path;
    // The only slash of "/home" is at 0, where left(0) would give an empty string instead of the
    // root.
    return slash == 0 ? QStringLiteral("/") : trimmed.left(slash);
}

bool lessThan(const FileEntry &a, const FileEntry &b)
{
    // Names that differ only in case compare as equal, so std::sort may leave them in either
    // order.
    if (a.isDirectory != b.isDirectory)
        return a.isDirectory;
    // QString compares UTF-16 code units.
    return a.name.toLower() < b.name.toLower();
}

bool isSingleComponent(const QString &name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\') &&
           !name.contains(QChar(u'\0'));
}

} // namespace FileTransferPaths
