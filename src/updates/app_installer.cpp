/*
 * Names the paths inside the update stage folder and clears that folder once a new version has
 * started. confirmUpdateStartup() is the entry: it returns early when there is no version or stage
 * folder, then awaits the installer's confirmStartup(), then removes the helper scripts and the
 * lock. The ".lock" file ties the steps together, since a live process named in it stops the
 * clearing.
 */
#include "updates/app_installer.h"

#include "common/atomic_json_file.h"
#include "updates/manual_only_app_installer.h"
#include "updates/update_lock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

AppInstaller::~AppInstaller() = default;

QString AppInstaller::previousBundle() const { return QDir(stageDirectory()).filePath(QStringLiteral("previous.app")); }
QString AppInstaller::heartbeatFile() const { return QDir(stageDirectory()).filePath(QStringLiteral("heartbeat")); }
QString AppInstaller::unpackDirectory() const { return QDir(stageDirectory()).filePath(QStringLiteral("new")); }
namespace {

// The process id in the stage's ".lock", when it names another process that lives:
// that copy is updating right now and its files are not ours to clear.
bool lockHeldByAnotherLiveProcess(const QString &lockFile)
{
    QFile file(lockFile);
    // A missing or unreadable lock, text that is no number, or this process's own id all count as
    // not held.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool ok = false;
    const qint64 pid = file.readAll().trimmed().toLongLong(&ok);
    return ok && pid != QCoreApplication::applicationPid() && UpdateLock::processAlive(pid);
}

} // namespace

QCoro::Task<> AppInstaller::confirmStartup(QString version)
{
    const QDir stage(stageDirectory());
    // Written before the lock check, so the heartbeat appears even when the clearing below is
    // skipped.
    AtomicJsonFile::saveBytes(heartbeatFile(), version.toUtf8());
    if (lockHeldByAnotherLiveProcess(stage.filePath(QStringLiteral(".lock"))))
        co_return;
    QDir(previousBundle()).removeRecursively();
    QDir(unpackDirectory()).removeRecursively();
    // Hidden is needed to list archives whose names start with a dot, which Unix systems treat as
    // hidden.
    const QFileInfoList entries = stage.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (entry.fileName().endsWith(QLatin1String(".zip")))
            QFile::remove(entry.absoluteFilePath());
    }
}

std::shared_ptr<AppInstaller> defaultAppInstaller()
{
    return std::make_shared<ManualOnlyAppInstaller>(QCoreApplication::applicationDirPath());
}

QCoro::Task<> confirmUpdateStartup(QString version, std::shared_ptr<AppInstaller> installer)
{
    try {
        if (version.isEmpty())
            co_return;
        if (!installer)
            installer = defaultAppInstaller();
        const QString stageDirectory = installer->stageDirectory();
        // Checked before confirmStartup(), which would otherwise try to write a heartbeat where no
        // update was staged.
        if (!QFileInfo(stageDirectory).isDir())
            co_return;
        QCoro::Task<> confirming = installer->confirmStartup(version);
        // Awaited to the end so that the lock is still in place while the stage is being cleared.
        // confirmStartup() does not report whether it stopped at the lock, hence the second check
        // below.
        co_await std::move(confirming);
        const QDir stage(stageDirectory);
        const QString lockFile = stage.filePath(QStringLiteral(".lock"));
        // Another running copy in the middle of its own update keeps its helper and lock.
        if (lockHeldByAnotherLiveProcess(lockFile))
            co_return;
        // The names for every platform are tried; removing a file that does not exist merely
        // returns false.
        for (const char *name : {"relaunch.sh", "relaunch.ps1", "relaunch.vbs"})
            QFile::remove(stage.filePath(QLatin1String(name)));
        QFile::remove(lockFile);
    } catch (...) {
        // Start-up confirmation never reports anything.
    }
}
