/*
 * Builds the hidden names uploads use and recognises them again in a folder listing. Building and
 * parsing must stay in step, because a name the pattern misses is never swept.
 */
#include "device_tools/ssh/sftp_upload_names.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

QString hiddenSiblingOf(const QString &path, const QString &kind)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folder = slash >= 0 ? path.left(slash + 1) : QString();
    const QString name = slash >= 0 ? path.mid(slash + 1) : path;
    // For "/etc/hosts" and "upload" this gives "/etc/.hosts.upload-" plus up to 16 lowercase hex
    // digits; staying in the same folder lets a plain rename swap the files.
    return folder + u'.' + name + u'.' + kind + u'-' + QString::number(QRandomGenerator::global()->generate64(), 16);
}

} // namespace

QString sftpUploadPartialPath(const QString &path)
{
    return hiddenSiblingOf(path, QStringLiteral("upload"));
}

QString sftpUploadAsidePath(const QString &path)
{
    return hiddenSiblingOf(path, QStringLiteral("replaced"));
}

QString sftpUploadFolderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

SftpUploadName sftpUploadNameKind(const QString &name)
{
    // The greedy first group leaves only the last suffix to the marker: ".a.upload-1.upload-2" has
    // the target "a.upload-1".
    static const QRegularExpression naming(QStringLiteral("^\\.(.+)\\.(upload|replaced)-[0-9a-f]{1,16}$"));
    const QRegularExpressionMatch match = naming.match(name);
    if (!match.hasMatch())
        return {};
    return {match.captured(2) == QStringLiteral("upload") ? SftpUploadName::Kind::Partial : SftpUploadName::Kind::Aside,
            match.captured(1)};
}

QString sftpUploadPathIn(const QString &folder, const QString &name)
{
    // No "./" prefix: running uploads are looked up by exact path string.
    if (folder == QStringLiteral("."))
        return name;
    return folder == QStringLiteral("/") ? folder + name : folder + u'/' + name;
}
