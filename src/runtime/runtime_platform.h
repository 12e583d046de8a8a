#pragma once

#include <QString>

// The manifest's platform identifier for an operating system ("macos", "windows",
// "linux") and processor architecture ("arm64", "x64"); any other pair gives an
// identifier no manifest lists.
QString runtimePlatformIdForAbi(const QString &os, const QString &architecture);

// The identifier of the running application.
QString currentRuntimePlatformId();
