#include "runtime/runtime_platform.h"

#include <QSysInfo>

QString runtimePlatformIdForAbi(const QString &os, const QString &architecture)
{
    static const QStringList systems{QStringLiteral("macos"), QStringLiteral("windows"), QStringLiteral("linux")};
    static const QStringList architectures{QStringLiteral("arm64"), QStringLiteral("x64")};
    if (systems.contains(os) && architectures.contains(architecture))
        return os + QLatin1Char('-') + architecture;
    return QStringLiteral("unsupported-") + (os.isEmpty() ? QStringLiteral("unknown") : os) + QLatin1Char('-') +
           (architecture.isEmpty() ? QStringLiteral("unknown") : architecture);
}

QString currentRuntimePlatformId()
{
#if defined(Q_OS_MACOS)
    const QString os = QStringLiteral("macos");
#elif defined(Q_OS_WIN)
    const QString os = QStringLiteral("windows");
#elif defined(Q_OS_LINUX)
    const QString os = QStringLiteral("linux");
#else
    const QString os = QSysInfo::kernelType();
#endif
    // The architecture the application was built for (an x64 build under Rosetta
    // needs the x64 package).
    const QString cpu = QSysInfo::buildCpuArchitecture();
    QString architecture = cpu;
    if (cpu == QLatin1String("x86_64"))
        architecture = QStringLiteral("x64");
    else if (cpu == QLatin1String("arm64") || cpu == QLatin1String("aarch64"))
        architecture = QStringLiteral("arm64");
    return runtimePlatformIdForAbi(os, architecture);
}
