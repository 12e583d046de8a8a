#include "updates/update_platform_key.h"

#include <QSysInfo>

namespace {

// Qt's names for the processor architecture in the feed's vocabulary.
QString feedProcessorName(const QString &qtArchitecture)
{
    if (qtArchitecture == QLatin1String("x86_64"))
        return QStringLiteral("x64");
    if (qtArchitecture == QLatin1String("i386"))
        return QStringLiteral("ia32");
    return qtArchitecture;
}

// Qt's names for the operating system in the feed's vocabulary.
QString feedSystemName()
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#elif defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#else
    return QSysInfo::kernelType();
#endif
}

} // namespace

QString updatePlatformKeyFor(const QString &operatingSystem, const QString &processor)
{
    QString key = operatingSystem + QLatin1Char('_') + feedProcessorName(processor);
    key.replace(QLatin1Char('_'), QLatin1Char('-'));
    return key;
}

QString defaultUpdatePlatformKey()
{
    return updatePlatformKeyFor(feedSystemName(), QSysInfo::buildCpuArchitecture());
}
