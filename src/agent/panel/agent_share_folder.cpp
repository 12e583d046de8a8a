/*
 * Creates or reuses one per-user temporary folder and checks what is really at that path before
 * returning it.
 */
#include "agent/panel/agent_share_folder.h"

#include "common/file_system_exception.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

QString agentPrivateShareFolder()
{
    const QString folder =
        QDir(QDir::tempPath()).filePath(QStringLiteral("orvexdeck-share-") + QString::number(geteuid()));
    const QByteArray path = QFile::encodeName(folder);
    // An existing entry is accepted for now, since an earlier call may have made it; the checks
    // below decide.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        throw FileSystemException(QStringLiteral("无法创建分享用的临时文件夹。"), folder,
                                  QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info {};
    // lstat looks at a link itself instead of its target, so a link to a directory fails the
    // directory test.
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        throw FileSystemException(QStringLiteral("分享用的临时文件夹不属于当前用户，已拒绝写入。"), folder);
    // The user's own folder with group or other bits, such as 0755, is narrowed to 0700; it is
    // refused only if that fails.
    if ((info.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        throw FileSystemException(QStringLiteral("无法保护分享用的临时文件夹。"), folder,
                                  QString::fromLocal8Bit(std::strerror(errno)));
    return folder;
}
