/*
 * Works on device paths purely as text, without asking the device, so links are not resolved and
 * nothing is checked for existence. isWithin and relocated compare spellings, so both paths should
 * be in the same normalized form; safeChildPath does this itself before its check.
 */
#include "code/code_remote_paths.h"

#include "code/code_workspace_exception.h"
#include "workbench/file_transfer/file_transfer_paths.h"

#include <QStringList>

namespace CodeRemotePaths {

QString join(const QString &folder, const QString &name)
{
    if (folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

QString basename(const QString &path) { return path.mid(path.lastIndexOf(u'/') + 1); }

QString dirname(const QString &path)
{
    const QString clean = path.size() > 1 && path.endsWith(u'/') ? path.chopped(1) : path;
    const qsizetype slash = clean.lastIndexOf(u'/');
    if (slash < 0)
        return QStringLiteral(".");
    if (slash == 0)
        return QStringLiteral("/");
    return clean.left(slash);
}

QString normalize(const QString &path)
{
    const bool absolute = path.startsWith(u'/');
    QStringList parts;
    for (const QString &part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
        if (part == u"..") {
            // A ".." removes the folder before it. With none left it is dropped at the root but
            // kept in a relative path: "/../a" gives "/a", "a/../../b" gives "../b".
            if (!parts.isEmpty() && parts.last() != u"..")
                parts.removeLast();
            else if (!absolute)
                parts.append(part);
            continue;
        }
        parts.append(part);
    }
    const QString joined = parts.join(u'/');
    if (absolute)
        return u'/' + joined;
    return joined.isEmpty() ? QStringLiteral(".") : joined;
}

bool isWithin(const QString &path, const QString &folder)
{
    if (path == folder)
        return false;
    // The closing slash stops "/data2" from counting as inside "/data".
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    return path.startsWith(prefix);
}

QString relocated(const QString &path, const QString &from, const QString &to)
{
    if (path == from)
        return to;
    // Moving "/a/x/y" from "/a" to "/b" skips three characters and joins "x/y" to "/b". A from
    // ending in "/" already includes the separator.
    if (isWithin(path, from))
        return join(to, path.mid(from.endsWith(u'/') ? from.size() : from.size() + 1));
    return path;
}

QString safeChildPath(const QString &folder, const QString &name)
{
    if (!FileTransferPaths::isSingleComponent(name))
        throw CodeWorkspaceException(QStringLiteral("设备返回了不安全的文件名，当前操作已停止。"));
    const QString base = normalize(folder);
    const QString child = normalize(join(base, name));
    // Catches a name that normalizes away from the folder, as ".." would.
    if (!isWithin(child, base))
        throw CodeWorkspaceException(QStringLiteral("设备返回了不安全的文件路径，当前操作已停止。"));
    return child;
}

QString availableName(const QString &name, const std::function<bool(const QString &)> &taken)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    const QString stem = name.left(name.size() - extension.size());
    // Starts at 1 without testing name itself, so callers check that first. The loop has no limit:
    // taken must eventually return false.
    for (int number = 1;; ++number) {
        const QString candidate = stem + QStringLiteral(" (") + QString::number(number) + u')' + extension;
        if (!taken(candidate))
            return candidate;
    }
}

} // namespace CodeRemotePaths
