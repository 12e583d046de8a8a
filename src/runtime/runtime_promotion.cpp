#include "runtime/runtime_promotion.h"

#include "runtime/runtime_install_exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <cstdio>
#include <optional>

namespace {

QString foreignTargetMessage()
{
    return QStringLiteral("运行环境的安装位置已有其它文件，为避免误删未做任何改动。请检查运行环境位置后重试。");
}
QString writeFailedMessage() { return QStringLiteral("磁盘写入失败，请确认剩余空间充足后重试。"); }

bool contains(const QString &folder, const QString &path)
{
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path == folder || path.startsWith(prefix);
}

// Whether `folder` may be moved aside and deleted.
bool replaceable(const QString &folder, const QString &applicationFolder)
{
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir())
        return false;
    const QString canonical = info.canonicalFilePath();
    if (!applicationFolder.isEmpty()) {
        const QString application = QFileInfo(applicationFolder).canonicalFilePath();
        if (!application.isEmpty() && (contains(canonical, application) || contains(application, canonical)))
            return false;
    }
    const QDir dir(folder);
    if (dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        return true;
    const QFileInfo marker(dir.filePath(runtimeMetadataFileName));
    return marker.isFile() && !marker.isSymLink();
}

bool exists(const QString &path) { return QFileInfo(path).exists() || QFileInfo(path).isSymLink(); }

bool renamePath(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Empty when done, else the user message.
std::optional<QString> promote(const QString &source, const QString &target, const QString &applicationFolder)
{
    const QString backup = target + QStringLiteral(".backup");
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return writeFailedMessage();
    if (exists(backup)) {
        if (!replaceable(backup, applicationFolder))
            return foreignTargetMessage();
        if (exists(target)) {
            if (!QDir(backup).removeRecursively()) // a leftover of a finished swap
                return writeFailedMessage();
        } else if (!renamePath(backup, target)) { // a swap interrupted after moving aside
            return writeFailedMessage();
        }
    }
    bool backedUp = false;
    if (exists(target)) {
        if (!replaceable(target, applicationFolder))
            return foreignTargetMessage();
        if (!renamePath(target, backup))
            return writeFailedMessage();
        backedUp = true;
    }
    if (!renamePath(source, target)) {
        if (backedUp && exists(backup)) {
            if (exists(target))
                QDir(target).removeRecursively();
            renamePath(backup, target);
        }
        return writeFailedMessage();
    }
    if (backedUp)
        QDir(backup).removeRecursively(); // a failure here leaves a leftover the next swap removes
    return std::nullopt;
}

} // namespace

QCoro::Task<> promoteRuntimeDirectory(QString source, QString target, QString applicationFolder)
{
    if (applicationFolder.isEmpty() && QCoreApplication::instance())
        applicationFolder = QCoreApplication::applicationDirPath();
    QFuture<std::optional<QString>> running =
        QtConcurrent::run([source, target, applicationFolder] { return promote(source, target, applicationFolder); });
    const std::optional<QString> failure = co_await running;
    if (failure)
        throw RuntimeInstallException(*failure);
}
