/*
 * Chooses where a runtime manifest comes from and guards what reaches the installer. Loading
 * prefers the bundle folder and turns to the network only when that folder has no manifest; bundle
 * and remote faults are reported as RuntimeDownloadException, with flags that tell them apart. A
 * caller then picks a component and passes it to install, which checks it again and answers a
 * rejection through an event stream. The manifest address given at construction decides both
 * whether remote loading is allowed and whether messages offer online repair.
 */
#include "runtime/runtime_download_service.h"

#include "common/environment.h"
#include "network/orvex_http_client.h"
#include "network/timed_http_request.h"
#include "runtime/runtime_bundle_exception.h"
#include "runtime/runtime_download_exception.h"
#include "runtime/runtime_manifest_exception.h"
#include "runtime/runtime_messages.h"
#include "runtime/runtime_platform.h"
#include "runtime/runtime_version.h"

#include <QPointer>

#ifndef ORVEXDECK_RUNTIME_MANIFEST_HOST
#define ORVEXDECK_RUNTIME_MANIFEST_HOST "downloads.orvexdeck.example"
#endif

namespace {

const QString kRuntimeManifestPath = QStringLiteral("/orvexdeck/runtimes/manifest.json");

QString formatMessage() { return QStringLiteral("运行环境信息格式异常，请稍后重试。"); }

// The series each installable component must belong to.
std::optional<QString> catalogSeries(const QString &component)
{
    if (component == leRobotRuntimeComponentName)
        return QStringLiteral("lerobot-vla");
    if (component == QLatin1String("arduino-esp32-toolchain"))
        return QStringLiteral("embedded-esp32");
    // Components outside this table get no series, which makes install reject them.
    return std::nullopt;
}

// Builds a finished stream: the failure is queued before closing, so a caller that starts reading
// later still receives it and then the end.
std::shared_ptr<RuntimeInstallEvents> rejected(const QString &message)
{
    auto events = std::make_shared<RuntimeInstallEvents>();
    events->push({RuntimeInstallStage::failed, 0, 0, message});
    events->close();
    return events;
}

// A local package's messages offer online repair only where it can run.
RuntimeInstallerOptions withOnlineRepair(RuntimeInstallerOptions options, bool onlineRepair)
{
    options.onlineRepair = onlineRepair;
    return options;
}

} // namespace

QString runtimeManifestHost()
{
    return OrvexEnvironment::nonBlank("ORVEXDECK_RUNTIME_MANIFEST_HOST")
        .value_or(QString::fromUtf8(ORVEXDECK_RUNTIME_MANIFEST_HOST).trimmed());
}

QUrl defaultRuntimeManifestUrl()
{
    // Strict parsing turns a malformed host setting into an invalid URL, which
    // isUsableRuntimeManifestUrl refuses.
    return QUrl(QStringLiteral("https://") + runtimeManifestHost() + kRuntimeManifestPath, QUrl::StrictMode);
}

bool isUsableRuntimeManifestUrl(const QUrl &url)
{
    const QString host = url.host().toLower();
    // The built-in host "downloads.orvexdeck.example" fails the suffix test, so without a host
    // setting no manifest request is sent. A bare "example" has no leading dot and needs its own
    // test.
    return url.isValid() && url.scheme() == QLatin1String("https") && !host.isEmpty() && host != QLatin1String("example")
        && !host.endsWith(QLatin1String(".example")) && url.userInfo().isEmpty()
        && url.path() == kRuntimeManifestPath && !url.hasQuery() && !url.hasFragment();
}

bool runtimeManifestHostConfigured()
{
    return isUsableRuntimeManifestUrl(defaultRuntimeManifestUrl());
}

// Members are initialised in their declared order, so manifestUrl_ must stay ahead of the
// installer and the bundle source, which both test it. options.platformId is copied rather than
// moved because two members read it. The manifest request and the package downloads use separate
// network managers.
RuntimeDownloadService::RuntimeDownloadService(RuntimeDownloadServiceOptions options)
    : manifestUrl_(std::move(options.manifestUrl)), manifestTimeout_(options.manifestTimeout),
      http_(createOrvexHttpClient()),
      installer_(std::shared_ptr<QNetworkAccessManager>(createOrvexHttpClient()),
                 withOnlineRepair(std::move(options.installer), isUsableRuntimeManifestUrl(manifestUrl_))),
      bundleSource_(options.bundleDirectory ? options.bundleDirectory : defaultRuntimeBundleDirectory,
                    options.platformId, isUsableRuntimeManifestUrl(manifestUrl_)),
      platformId_(options.platformId.isEmpty() ? currentRuntimePlatformId() : options.platformId)
{
}

QCoro::Task<RuntimeManifest> RuntimeDownloadService::fetchManifest()
{
    // A damaged bundle throws here, so it isn't hidden by a silent switch to the remote manifest.
    QCoro::Task<std::optional<RuntimeManifest>> loading = fetchBundledManifest();
    std::optional<RuntimeManifest> bundled = co_await std::move(loading);
    if (bundled)
        co_return RuntimeManifest(*bundled);
    QCoro::Task<RuntimeManifest> fetching = fetchRemoteManifest();
    RuntimeManifest remote = co_await std::move(fetching);
    co_return remote;
}

QCoro::Task<std::optional<RuntimeManifest>> RuntimeDownloadService::fetchBundledManifest()
{
    std::optional<QString> failure;
    std::optional<RuntimeManifest> manifest;
    try {
        QCoro::Task<std::optional<RuntimeManifest>> loading = bundleSource_.loadManifest();
        manifest = co_await std::move(loading);
    } catch (const RuntimeBundleException &error) {
        failure = error.message();
    }
    // The flag marks the fault as the local package's, which separates it from the network
    // failures below.
    if (failure)
        throw RuntimeDownloadException(*failure, true);
    co_return manifest;
}

bool RuntimeDownloadService::remoteManifestConfigured() const
{
    return isUsableRuntimeManifestUrl(manifestUrl_);
}

QCoro::Task<RuntimeManifest> RuntimeDownloadService::fetchRemoteManifest()
{
    if (!remoteManifestConfigured())
        throw RuntimeDownloadException(
            QStringLiteral("没有配置运行环境清单的主机（ORVEXDECK_RUNTIME_MANIFEST_HOST），无法联网获取 SO-ARM101 支持文件。"),
            false, true);
    TimedHttpRequest request;
    request.url = manifestUrl_;
    request.limit = manifestTimeout_;
    QCoro::Task<TimedHttpOutcome> sending = sendTimedHttpRequest(QPointer<QNetworkAccessManager>(http_.get()), request);
    const TimedHttpOutcome outcome = co_await std::move(sending);
    if (outcome.kind == TimedHttpOutcome::Kind::TimedOut)
        throw RuntimeDownloadException(QStringLiteral("连接运行环境服务超时，请检查网络后重试。"), false);
    if (!outcome.answered())
        throw RuntimeDownloadException(QStringLiteral("无法连接到运行环境服务，请检查网络后重试。"), false);
    if (outcome.status != 200)
        throw RuntimeDownloadException(QStringLiteral("无法获取运行环境信息，请稍后重试。"), false);
    RuntimeManifest manifest;
    try {
        manifest = RuntimeManifest::parse(outcome.body);
    } catch (const RuntimeManifestException &) {
        throw RuntimeDownloadException(formatMessage(), false);
    }
    // Only downloads come from here: a file address would count as a bundled package
    // and skip the download rules.
    for (const auto &[name, component] : manifest.components) {
        for (const auto &[platform, package] : component.platforms) {
            if (QUrl(package.url, QUrl::StrictMode).scheme() != QLatin1String("https"))
                throw RuntimeDownloadException(formatMessage(), false);
        }
    }
    if (const RuntimeComponent *component = manifest.component(leRobotRuntimeComponentName)) {
        // A component without a package for this platform passes here; install reports it later.
        if (const RuntimePackage *package = component->package(platformId_)) {
            // Only the LeRobot package for this platform is held to these two rules, so an
            // unverified package for another platform doesn't block this one.
            if (!package->nativeVerified)
                throw RuntimeDownloadException(unverifiedLeRobotRuntimeMessage({platformId_}), false);
            if (package->sha256.isEmpty())
                throw RuntimeDownloadException(formatMessage(), false);
        }
    }
    co_return manifest;
}

// A missing component gives nothing, while one of the wrong series throws, so callers can tell
// absence from incompatibility.
std::optional<RuntimeComponent> RuntimeDownloadService::resolveLeRobotComponent(const RuntimeManifest &manifest) const
{
    const RuntimeComponent *component = manifest.component(leRobotRuntimeComponentName);
    if (!component)
        return std::nullopt;
    if (component->series != QLatin1String("lerobot-vla"))
        throw RuntimeDownloadException(incompatibleLeRobotRuntimeSeriesMessage(component->series), false);
    return *component;
}

// Checks run from the component to its package: known name, series, platform, then version for
// LeRobot. The first one that fails decides the message, and the installer is reached only when
// they all pass.
std::shared_ptr<RuntimeInstallEvents> RuntimeDownloadService::install(
    std::shared_ptr<CancelSignal> token, const RuntimeComponent &component,
    const QString &platformId, const QString &runtimeRoot)
{
    const std::optional<QString> series = catalogSeries(component.name);
    if (!series)
        return rejected(unsupportedRuntimeComponentMessage(component.name));
    if (component.series != *series)
        return rejected(incompatibleRuntimeSeriesMessage(component.name, component.series));
    const RuntimePackage *package = component.package(platformId);
    if (!package)
        return rejected(unsupportedRuntimePlatformMessage(platformId));
    if (component.name == leRobotRuntimeComponentName && !isSupportedLeRobotRuntimeVersion(component.version))
        return rejected(outdatedLeRobotRuntimeMessage(component.version));
    // The work folder is a sibling of the target: "/data/rt" uses "/data/rt.download", so partial
    // files stay outside the runtime folder.
    return installer_.install(std::move(token), *package, runtimeRoot, runtimeRoot + QStringLiteral(".download"));
}
