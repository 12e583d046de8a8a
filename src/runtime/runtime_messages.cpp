#include "runtime/runtime_messages.h"

#include "runtime/runtime_version.h"

namespace {

QString seriesOrUnknown(const QString &series)
{
    return series.trimmed().isEmpty() ? QStringLiteral("未知系列") : series;
}

} // namespace

QString outdatedLeRobotRuntimeMessage(const QString &version)
{
    const QString shown = version.trimmed().isEmpty() ? QStringLiteral("未知版本") : version.trimmed();
    return QStringLiteral("当前可用的 SO-ARM101 支持文件（") + shown + QStringLiteral("）低于本软件要求的 ") +
           minimumLeRobotRuntimeVersion + QStringLiteral("。请更新 OrvexDeck 或稍后重试，无需安装其它软件。");
}

QString incompatibleRuntimeSeriesMessage(const QString &name, const QString &series)
{
    return QStringLiteral("检测到的 ") + name + QStringLiteral(" 组件属于“") + seriesOrUnknown(series) +
           QStringLiteral("”，与当前版本不匹配。请更新 OrvexDeck 或稍后重试。");
}

QString incompatibleLeRobotRuntimeSeriesMessage(const QString &series)
{
    return QStringLiteral("检测到的 SO-ARM101 支持文件属于“") + seriesOrUnknown(series) +
           QStringLiteral("”，与当前体验不匹配。请更新 OrvexDeck 或稍后重试，无需安装其它软件。");
}

QString unsupportedRuntimeComponentMessage(const QString &name)
{
    return QStringLiteral("当前版本的 OrvexDeck 不会安装 ") + name + QStringLiteral(" 组件，请更新后重试。");
}

QString unverifiedLeRobotRuntimeMessage(const QStringList &platforms)
{
    const QString named = platforms.isEmpty() ? QStringLiteral("当前平台") : platforms.join(QStringLiteral("、"));
    return QStringLiteral("在线 SO-ARM101 运行环境（") + named +
           QStringLiteral("）尚未完成原生平台验证，已阻止下载。请更新 OrvexDeck 或使用包含完整运行环境的安装包后重试。");
}

QString unsupportedRuntimePlatformMessage(const QString &platform)
{
    if (platform == QLatin1String("macos-x64"))
        return QStringLiteral("当前 Intel Mac 暂不支持 LeRobot 本机运行环境。请使用 Apple 芯片 Mac、Windows 或 Linux 设备。");
    return QStringLiteral("当前系统（") + platform + QStringLiteral("）暂无可用的运行环境包。");
}

QString runtimeSourceSettingText(RuntimeSourceSetting setting)
{
    switch (setting) {
    case RuntimeSourceSetting::packageFolder:
        return QStringLiteral("ORVEXDECK_RUNTIME_BUNDLE（运行环境包文件夹，内含 manifest.json 和压缩包）");
    case RuntimeSourceSetting::installedRuntime:
        return QStringLiteral("ORVEXDECK_LEROBOT_RUNTIME（已安装的运行环境文件夹）");
    case RuntimeSourceSetting::manifestHost:
        break;
    }
    return QStringLiteral("ORVEXDECK_RUNTIME_MANIFEST_HOST（提供运行环境清单的主机）");
}

QString unusableLocalRuntimePackageMessage(const QString &fault, const QString &folder, bool onlineRepair,
                                           const QString &repairAdvice)
{
    if (onlineRepair)
        return fault + repairAdvice;
    return fault + QStringLiteral("：") + folder
        + QStringLiteral("。没有配置运行环境清单的主机，无法在线修复。请在该文件夹放入完整的运行环境包（manifest.json "
                         "和它列出的压缩包）后重试，或设置 ")
        + runtimeSourceSettingText(RuntimeSourceSetting::installedRuntime) + QStringLiteral("或 ")
        + runtimeSourceSettingText(RuntimeSourceSetting::manifestHost) + QStringLiteral("，然后重新打开 OrvexDeck。");
}

QString runtimeGateRemedyText(bool onlineRepair)
{
    return onlineRepair ? QStringLiteral("页面会提供在线修复。") : QStringLiteral("页面会说明如何提供 SO-ARM101 支持文件。");
}
