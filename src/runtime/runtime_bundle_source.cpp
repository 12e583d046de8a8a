/*
 * Finds the runtime package shipped with the application and reads its manifest. For the chosen
 * platform, each package address is replaced by a local file URL in the bundle folder, after the
 * file's presence and size are checked. A missing manifest means there is no bundle; anything
 * wrong behind an existing one becomes a RuntimeBundleException.
 */
#include "runtime/runtime_bundle_source.h"

#include "common/environment.h"
#include "runtime/runtime_bundle_exception.h"
#include "runtime/runtime_messages.h"
#include "runtime/runtime_platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString kDamaged = QStringLiteral("随软件提供的 SO-ARM101 支持信息损坏");
const QString kIncompleteInfo = QStringLiteral("随软件提供的 SO-ARM101 支持信息不完整");
const QString kMissingFile = QStringLiteral("随软件提供的 SO-ARM101 支持文件缺失");
const QString kIncompleteFile = QStringLiteral("随软件提供的 SO-ARM101 支持文件不完整");

// The last segment of the URL's decoded path; empty when the URL does not parse.
QString packageFileName(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return {};
    const QString path = parsed.path(QUrl::FullyDecoded);
    // The path is decoded before the cut, so an encoded slash also separates: "rel%2Fpkg.zip"
    // gives "pkg.zip". Without any slash, lastIndexOf() returns -1 and the whole path is kept.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

QString runtimeBundleDirectoryForExecutable(const QString &executablePath)
{
    const QString folder = QFileInfo(QFileInfo(executablePath).absoluteFilePath()).absolutePath();
    // For "/Apps/X.app/Contents/MacOS/x" this is
    // "/Apps/X.app/Contents/Resources/orvexdeck-runtime".
    return QDir::cleanPath(folder + QStringLiteral("/../Resources/orvexdeck-runtime"));
}

QString defaultRuntimeBundleDirectory()
{
    // A non-blank environment variable takes precedence over the folder next to the executable.
    if (OrvexEnvironment::nonBlank("ORVEXDECK_RUNTIME_BUNDLE"))
        return OrvexEnvironment::raw("ORVEXDECK_RUNTIME_BUNDLE").value_or(QString());
    return runtimeBundleDirectoryForExecutable(QCoreApplication::applicationFilePath());
}

RuntimeBundleSource::RuntimeBundleSource(std::function<QString()> directory, QString platformId, bool onlineRepair)
    : directory_(std::move(directory)),
      platformId_(platformId.isEmpty() ? currentRuntimePlatformId() : std::move(platformId)), onlineRepair_(onlineRepair)
{
}

QString RuntimeBundleSource::directory() const
{
    // The folder function is asked on every call rather than once, so its answer may change
    // between calls.
    return QDir(directory_()).absolutePath();
}

QCoro::Task<std::optional<RuntimeManifest>> RuntimeBundleSource::loadManifest() const
{
    const QString folder = directory_();
    if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("manifest.json"))))
        co_return std::nullopt;
    co_return std::optional<RuntimeManifest>(resolve(folder));
}

RuntimeManifest RuntimeBundleSource::resolve(const QString &folder) const
{
    const QDir dir(folder);
    // Builds the exception without throwing it, so each call site shows its own throw.
    const auto refuse = [&](const QString &fault) {
        return RuntimeBundleException(unusableLocalRuntimePackageMessage(fault, dir.absolutePath(), onlineRepair_));
    };
    RuntimeManifest manifest;
    QFile file(dir.filePath(QStringLiteral("manifest.json")));
    if (!file.open(QIODevice::ReadOnly))
        throw refuse(kDamaged);
    try {
        manifest = RuntimeManifest::parse(file.readAll());
    } catch (const OrvexException &) {
        throw refuse(kDamaged);
    }
    for (auto &[name, component] : manifest.components) {
        const auto found = component.platforms.find(platformId_);
        // A component without a package for this platform is passed over and keeps its addresses.
        if (found == component.platforms.end())
            continue;
        RuntimePackage &package = found->second;
        const QString fileName = packageFileName(package.url);
        // These names would stand for a folder rather than an archive in the bundle.
        if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
            throw refuse(kIncompleteInfo);
        const QFileInfo archive(dir.filePath(fileName));
        if (!archive.exists())
            throw refuse(kMissingFile);
        // A size of 0 in the manifest skips the comparison.
        if (package.size > 0 && archive.size() != package.size)
            throw refuse(kIncompleteFile);
        package.url = QUrl::fromLocalFile(archive.absoluteFilePath()).toString(QUrl::FullyEncoded);
    }
    return manifest;
}
