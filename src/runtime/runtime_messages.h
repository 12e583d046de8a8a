#pragma once

#include <QString>
#include <QStringList>

// The user messages of the runtime manifest and its checks.
QString outdatedLeRobotRuntimeMessage(const QString &version);
QString incompatibleRuntimeSeriesMessage(const QString &name, const QString &series);
QString incompatibleLeRobotRuntimeSeriesMessage(const QString &series);
QString unsupportedRuntimeComponentMessage(const QString &name);
QString unverifiedLeRobotRuntimeMessage(const QStringList &platforms);
QString unsupportedRuntimePlatformMessage(const QString &platform);

// A setting that gives a runtime, with what it names:
// "ORVEXDECK_LEROBOT_RUNTIME（已安装的运行环境文件夹）".
enum class RuntimeSourceSetting { packageFolder, installedRuntime, manifestHost };
QString runtimeSourceSettingText(RuntimeSourceSetting setting);

// A package in the local package folder `folder` that cannot be used: `fault` (a clause
// without its end mark) and what helps. With online repair (a usable manifest host) that
// is `repairAdvice`; without one, online repair could only ask the missing host, so the
// message names the folder to fix and the settings that would give a runtime.
QString unusableLocalRuntimePackageMessage(const QString &fault, const QString &folder, bool onlineRepair,
                                           const QString &repairAdvice = QStringLiteral("，请使用“在线修复”。"));

// Where a failure's advice points at the runtime gate: what the gate will offer.
QString runtimeGateRemedyText(bool onlineRepair);
