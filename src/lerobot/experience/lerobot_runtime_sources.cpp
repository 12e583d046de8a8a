/*
 * Reads the two environment settings that can name a runtime and words the message shown when
 * neither they nor a manifest host gave one.
 */
#include "lerobot/experience/lerobot_runtime_sources.h"

#include "common/environment.h"
#include "runtime/runtime_messages.h"

LeRobotRuntimeSources LeRobotRuntimeSources::fromEnvironment()
{
    // Positional, so the order must follow the struct's fields: installed runtime first, package
    // folder second.
    return {OrvexEnvironment::nonBlank("ORVEXDECK_LEROBOT_RUNTIME"), OrvexEnvironment::nonBlank("ORVEXDECK_RUNTIME_BUNDLE")};
}

QString leRobotMissingRuntimeSourceMessage(const LeRobotRuntimeSources &sources)
{
    // With both settings present only this one is reported; the package folder's message needs
    // installedRuntime to be empty.
    if (sources.installedRuntime)
        return QStringLiteral("ORVEXDECK_LEROBOT_RUNTIME 指向的文件夹不是可用的 SO-ARM101 运行环境：") + *sources.installedRuntime
            + QStringLiteral("。请检查其中的 orvexdeck-runtime.json 和程序文件，或用 ORVEXDECK_RUNTIME_BUNDLE、"
                             "ORVEXDECK_RUNTIME_MANIFEST_HOST 提供运行环境包，然后重新打开 OrvexDeck。");
    if (sources.packageFolder)
        return QStringLiteral("ORVEXDECK_RUNTIME_BUNDLE 指向的文件夹中没有 manifest.json：") + *sources.packageFolder
            + QStringLiteral("。请放入运行环境包，或设置 ORVEXDECK_RUNTIME_MANIFEST_HOST，然后重新打开 OrvexDeck。");
    // Reached only when none() is true.
    return QStringLiteral("请设置以下任一环境变量，然后重新打开 OrvexDeck：")
        + runtimeSourceSettingText(RuntimeSourceSetting::packageFolder) + QStringLiteral("、")
        + runtimeSourceSettingText(RuntimeSourceSetting::installedRuntime) + QStringLiteral("或 ")
        + runtimeSourceSettingText(RuntimeSourceSetting::manifestHost) + QStringLiteral("。");
}
