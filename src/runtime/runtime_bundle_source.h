#pragma once

#include "runtime/runtime_manifest.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The folder shipped beside the application with the runtime's package:
// $ORVEXDECK_RUNTIME_BUNDLE when set, else runtimeBundleDirectoryForExecutable.
QString defaultRuntimeBundleDirectory();
// <executable's folder>/../Resources/orvexdeck-runtime, normalised.
QString runtimeBundleDirectoryForExecutable(const QString &executablePath);

// The local manifest: "manifest.json" in the bundle folder, whose package for this
// platform is pointed at the file beside it. `onlineRepair`: a manifest host is usable,
// so a damaged package's message may send the person to online repair.
class RuntimeBundleSource {
public:
    explicit RuntimeBundleSource(std::function<QString()> directory = defaultRuntimeBundleDirectory,
                                 QString platformId = {}, bool onlineRepair = true);

    // The package folder as it is now, absolute.
    QString directory() const;

    // Nothing when the folder has no "manifest.json"; throws RuntimeBundleException
    // when it or its package for this platform is damaged or missing.
    QCoro::Task<std::optional<RuntimeManifest>> loadManifest() const;

private:
    RuntimeManifest resolve(const QString &folder) const;

    std::function<QString()> directory_;
    QString platformId_;
    bool onlineRepair_;
};
