#pragma once

#include <QString>

// The key of a build's downloads in the update feed: operating system and processor
// joined by a hyphen ("macos-arm64", "linux-x64"). The processor is named as Qt names
// the build architecture ("x86_64" becomes "x64").
QString updatePlatformKeyFor(const QString &operatingSystem, const QString &processor);

// The key of the running build.
QString defaultUpdatePlatformKey();
