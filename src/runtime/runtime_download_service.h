#pragma once

#include "runtime/runtime_bundle_source.h"
#include "runtime/runtime_installer.h"
#include "runtime/runtime_manifest.h"

#include <QNetworkAccessManager>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

// The built-in address of the remote runtime manifest. Its host is a build setting
// (ORVEXDECK_RUNTIME_MANIFEST_HOST); the path is fixed.
QUrl defaultRuntimeManifestUrl();

struct RuntimeDownloadServiceOptions {
    QUrl manifestUrl = defaultRuntimeManifestUrl();
    std::chrono::milliseconds manifestTimeout{20000};
    // Empty: the application's bundle folder.
    std::function<QString()> bundleDirectory;
    QString platformId; // empty: the running application's
    RuntimeInstallerOptions installer;
};

// What the screen talks to: loads the manifest (the local one first, else the remote
// one), picks the LeRobot component and hands a checked package to the installer.
class RuntimeDownloadService {
public:
    explicit RuntimeDownloadService(RuntimeDownloadServiceOptions options = {});

    const QString &platformId() const { return platformId_; }

    // Throw RuntimeDownloadException.
    QCoro::Task<RuntimeManifest> fetchManifest();
    QCoro::Task<std::optional<RuntimeManifest>> fetchBundledManifest();
    QCoro::Task<RuntimeManifest> fetchRemoteManifest();
    std::optional<RuntimeComponent> resolveLeRobotComponent(const RuntimeManifest &manifest) const;

    // Never throws: a rejected component arrives as one failed event.
    std::shared_ptr<RuntimeInstallEvents> install(std::shared_ptr<CancelSignal> token,
                                                  const RuntimeComponent &component, const QString &platformId,
                                                  const QString &runtimeRoot);

private:
    QUrl manifestUrl_;
    std::chrono::milliseconds manifestTimeout_;
    std::unique_ptr<QNetworkAccessManager> http_;
    RuntimeInstaller installer_;
    RuntimeBundleSource bundleSource_;
    QString platformId_;
};
