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

// The host (with an optional ":port") that serves the remote runtime manifest:
// $ORVEXDECK_RUNTIME_MANIFEST_HOST when set, else the build setting of the same name,
// whose default is a reserved placeholder that names no real server.
QString runtimeManifestHost();
// The remote manifest's address on that host; its path is fixed.
QUrl defaultRuntimeManifestUrl();
// Whether an address can be asked for the manifest: https, a host that is not a reserved
// ".example" name, no user part, and the manifest's own path with nothing after it.
bool isUsableRuntimeManifestUrl(const QUrl &url);
// Whether this process's own manifest address is usable, i.e. online repair can run.
bool runtimeManifestHostConfigured();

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
    // A remote manifest can be asked for (isUsableRuntimeManifestUrl of the address).
    bool remoteManifestConfigured() const;
    // The local package folder as it is now.
    QString bundleDirectory() const { return bundleSource_.directory(); }

    // Throw RuntimeDownloadException; without a usable remote address the remote fetch
    // throws one marked noRemoteSource and contacts nothing.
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
