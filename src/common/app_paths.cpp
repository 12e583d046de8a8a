#include "common/app_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace OrvexPaths {

QString applicationSupportDir()
{
    // Organisation and application names are set by the entry point, so this is
    // e.g. ~/.local/share/OrvexDeck/OrvexDeck on Linux.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString applicationSupportFile(const QString &name)
{
    return QDir(applicationSupportDir()).filePath(name);
}

QString homeDir()
{
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty())
        home = qEnvironmentVariable("USERPROFILE");
    return home;
}

} // namespace OrvexPaths
