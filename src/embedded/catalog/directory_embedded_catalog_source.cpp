/*
 * Serves the catalog from the application's assets and firmware bytes from either the assets or a
 * folder. loadCatalog() parses the manifest once and keeps the result for later calls.
 * loadFirmwareSegment() goes by the segment's path: the built-in prefix leads to the assets, any
 * other path is looked up under the firmware root. Both routes compare the bytes with the
 * segment's digest when it has one, and report failures as EmbeddedFirmwareUnavailableException.
 */
#include "embedded/catalog/directory_embedded_catalog_source.h"

#include "common/environment.h"
#include "embedded/catalog/embedded_assets.h"
#include "embedded/catalog/embedded_firmware_blob_cache.h"
#include "embedded/catalog/embedded_firmware_unavailable_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kCollectionFolder = QStringLiteral("固件合集");

} // namespace

// The default root is read from the environment here only, so a later change of the variable
// doesn't move this source. An empty loader selects the built-in manifest.
DirectoryEmbeddedCatalogSource::DirectoryEmbeddedCatalogSource(std::optional<QString> firmwareRoot,
                                                               ManifestLoader manifestLoader)
    : firmwareRoot_(firmwareRoot ? *firmwareRoot : defaultFirmwareRoot()),
      manifestLoader_(manifestLoader ? std::move(manifestLoader) : ManifestLoader(&loadBundledManifest))
{
}

QCoro::Task<EmbeddedCatalogPtr> DirectoryEmbeddedCatalogSource::loadCatalog()
{
    if (loaded_)
        co_return EmbeddedCatalogPtr(loaded_);
    // The copy lives in the coroutine's frame, so the callable and whatever it captured last until
    // its task has finished.
    const ManifestLoader loader = manifestLoader_;
    const QByteArray text = co_await loader();
    EmbeddedCatalogPtr catalog = EmbeddedCatalog::parse(text);
    // Stored only after parsing succeeded; after a failed load or parse the next call starts over.
    loaded_ = catalog;
    co_return catalog;
}

QCoro::Task<QByteArray> DirectoryEmbeddedCatalogSource::loadFirmwareSegment(EmbeddedFirmwareSegment segment)
{
    if (isBundledFirmwareAsset(segment)) {
        QByteArray bytes = co_await loadBundledFirmwareAsset(segment);
        co_return bytes;
    }
    // The segment's url and size play no part here: the path alone finds the file and the digest
    // alone judges it.
    const QString path = resolveFirmwareFile(segment.path);
    QFile file(path);
    if (!QFileInfo(path).isFile()) {
        throw EmbeddedFirmwareUnavailableException(
            QStringLiteral("未找到固件文件：%1。请确认固件资料目录可访问（可用 ORVEXDECK_EMBEDDED_FIRMWARE_ROOT 指定根目录）。")
                .arg(path));
    }
    if (!file.open(QIODevice::ReadOnly))
        throw EmbeddedFirmwareUnavailableException(QStringLiteral("读取固件失败：%1（%2）。").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    // readAll() hands back what it got before an error, so without this test a segment that has no
    // digest could be returned cut short.
    if (file.error() != QFileDevice::NoError)
        throw EmbeddedFirmwareUnavailableException(QStringLiteral("读取固件失败：%1（%2）。").arg(path, file.errorString()));
    // A folder copy can be stale or damaged; the catalog's digest, when it gives one,
    // decides whether these are the bytes it describes.
    if (segment.sha256 && EmbeddedFirmwareBlobCache::digestOf(bytes) != *segment.sha256) {
        throw EmbeddedFirmwareUnavailableException(
            QStringLiteral("固件文件校验失败：%1。文件内容与产品目录记录的 SHA-256 不一致，请更新固件资料目录后重试。").arg(path));
    }
    co_return bytes;
}

QCoro::Task<QByteArray> DirectoryEmbeddedCatalogSource::loadBundledManifest()
{
    const std::optional<QByteArray> text = EmbeddedAssets::read(QString::fromLatin1(EmbeddedAssets::kCatalogKey));
    if (!text) {
        throw EmbeddedFirmwareUnavailableException(
            QStringLiteral("内置产品目录不可用：%1。请重新安装 OrvexDeck 后重试。").arg(QLatin1String(EmbeddedAssets::kCatalogKey)));
    }
    co_return *text;
}

bool DirectoryEmbeddedCatalogSource::isBundledFirmwarePath(const QString &path)
{
    return EmbeddedAssets::isBundledFirmwarePath(path);
}

bool DirectoryEmbeddedCatalogSource::isBundledFirmwareAsset(const EmbeddedFirmwareSegment &segment)
{
    return isBundledFirmwarePath(segment.path);
}

QCoro::Task<QByteArray> DirectoryEmbeddedCatalogSource::loadBundledFirmwareAsset(EmbeddedFirmwareSegment segment)
{
    const std::optional<QByteArray> asset = EmbeddedAssets::read(segment.path);
    if (!asset) {
        throw EmbeddedFirmwareUnavailableException(
            QStringLiteral("内置固件不可用：%1。请重新安装 OrvexDeck 后重试。").arg(segment.path));
    }
    // A deep copy: the resource data stays read-only and owned by the library.
    QByteArray bytes(asset->constData(), asset->size());
    if (segment.sha256 && EmbeddedFirmwareBlobCache::digestOf(bytes) != *segment.sha256)
        throw EmbeddedFirmwareUnavailableException(QStringLiteral("内置固件数据校验失败，请更新 OrvexDeck 到最新版本后重试。"));
    co_return bytes;
}

QString DirectoryEmbeddedCatalogSource::resolveFirmwareFile(const QString &path) const
{
    // The path as written comes first, so a full copy of the document tree takes precedence over
    // the shortened lookup below.
    const QString candidate = QDir(firmwareRoot_).filePath(path);
    if (QFileInfo(candidate).isFile())
        return candidate;
    // A catalog written against a larger document tree that holds a "固件合集" folder
    // somewhere inside can be served from a copy of that folder alone.
    if (QFileInfo(QDir::cleanPath(firmwareRoot_)).fileName() == kCollectionFolder) {
        QStringList elements = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
        const qsizetype last = elements.lastIndexOf(kCollectionFolder);
        // With the root /data/固件合集, the path 资料/固件合集/a/b.bin becomes /data/固件合集/a/b.bin. The last
        // occurrence counts, and one at the very end is passed over because no file name follows
        // it.
        if (last >= 0 && last != elements.size() - 1)
            return QDir(firmwareRoot_).filePath(elements.mid(last + 1).join(QLatin1Char('/')));
    }
    // Returned although no such file was found, so that the caller's error message can name the
    // expected place.
    return candidate;
}

QString DirectoryEmbeddedCatalogSource::defaultFirmwareRoot()
{
    if (OrvexEnvironment::nonBlank("ORVEXDECK_EMBEDDED_FIRMWARE_ROOT"))
        return *OrvexEnvironment::raw("ORVEXDECK_EMBEDDED_FIRMWARE_ROOT");
    // The maker's mounted share of product documents.
    return QStringLiteral("/mnt/orvexdeck-docs/产品资料/固件合集");
}
