/*
 * Answers each attempt to install with one notice, returned as the blocking reason or thrown; only
 * the stage folder is really worked out.
 */
#include "updates/manual_only_app_installer.h"

#include "updates/update_stage.h"
#include "updates/update_stage_exception.h"

#include <QDir>
#include <QFileInfo>

ManualOnlyAppInstaller::ManualOnlyAppInstaller(QString applicationFolder)
    : applicationFolder_(std::move(applicationFolder))
{
}

QString ManualOnlyAppInstaller::manualOnlyMessage()
{
    return QStringLiteral("当前系统暂不支持应用内更新，请从下载页获取新版本。");
}

QString ManualOnlyAppInstaller::stageDirectory() const
{
    // cleanPath drops a trailing slash, so "/opt/app/" gives the parent "/opt" and not "/opt/app".
    const QString parent = QFileInfo(QDir::cleanPath(applicationFolder_)).absolutePath();
    return QDir(parent).filePath(QLatin1String(updateStageDirName));
}

QCoro::Task<std::optional<QString>> ManualOnlyAppInstaller::blockingReason()
{
    co_return manualOnlyMessage();
}

QCoro::Task<QString> ManualOnlyAppInstaller::unpack(QString)
{
    throw UpdateStageException(manualOnlyMessage());
    // Makes the function a coroutine, so the throw surfaces where the task is awaited, not at the
    // call.
    co_return QString();
}

QCoro::Task<> ManualOnlyAppInstaller::installAndRelaunch(QString)
{
    throw UpdateStageException(manualOnlyMessage());
    co_return;
}
