/*
 * Captures the executable path, folder and environment of the running process once, so that later
 * lookups work on this copy and not on the live process.
 */
#include "lerobot/paths/lerobot_host_context.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

LeRobotHostContext LeRobotHostContext::current()
{
    LeRobotHostContext context;
    // applicationFilePath needs an application object. Before one exists the Linux link to the
    // running program is resolved instead; where that link is absent the path is empty.
    context.executablePath = QCoreApplication::instance()
                                 ? QCoreApplication::applicationFilePath()
                                 : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    context.currentDirectory = QDir::currentPath();
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString &name : system.keys())
        context.environment.set(name, system.value(name));
    return context;
}

std::optional<QString> LeRobotHostContext::nonBlankVariable(const QString &name) const
{
    const std::optional<QString> value = environment.value(name);
    if (!value || value->trimmed().isEmpty())
        return std::nullopt;
    return value->trimmed();
}

QString LeRobotHostContext::orvexHomeBase() const
{
    // A blank variable counts as unset: with ORVEXDECK_HOME="  " and HOME=/home/u the result is
    // /home/u.
    for (const char *name : {"ORVEXDECK_HOME", "HOME", "USERPROFILE"})
        if (auto folder = nonBlankVariable(QString::fromLatin1(name)))
            return *folder;
    return currentDirectory;
}
