/*
 * Supplies a firmware catalog and the bytes of its segments, preferring fresh data but able to
 * work offline. loadCatalog tries the network, then the cached file, then the manifest loader;
 * orNothing turns expected failures of the first two into an empty pointer, which moves the search
 * on. The text from each source passes through parseWithBundledFirmwareFallback, and the resulting
 * catalog stays in loaded_ for later calls. loadFirmwareSegment does not need a prior loadCatalog:
 * it looks for a bundled asset, then a cached blob, then downloads.
 */
#include "embedded/catalog/oss_embedded_catalog_source.h"

#include "common/app_paths.h"
#include "common/atomic_json_file.h"
#include "common/file_system_exception.h"
#include "embedded/catalog/embedded_catalog_version_merge.h"
#include "embedded/catalog/embedded_firmware_unavailable_exception.h"
#include "network/timed_http_request.h"
#include "network/web_address.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Failures that make the catalog fall back to the next source: everything the
// application raises on purpose and every JSON failure; programming errors pass.
template<typename Body>
QCoro::Task<EmbeddedCatalogPtr> orNothing(Body body)
{
    try {
        // body is held by value in this coroutine's frame. The lambdas passed in are coroutines
        // themselves and reach their captures through the closure, so it must outlive their
        // suspensions.
        EmbeddedCatalogPtr catalog = co_await body();
        co_return catalog;
    } catch (const OrvexException &) {
    } catch (const nlohmann::ordered_json::exception &) {
    }
    co_return EmbeddedCatalogPtr();
}

// The whole answer to a GET of url, or none when url is not a web address (a catalog
// must not make the client read local files) or no HTTP answer came within the limit.
QCoro::Task<std::optional<TimedHttpOutcome>> fetchAnswer(QPointer<QNetworkAccessManager> http, QUrl url,
                                                         std::chrono::milliseconds limit,
                                                         TimedHttpRequest::Limit limitKind)
{
    if (!isBrowsableWebAddress(url))
        co_return std::nullopt;
    TimedHttpRequest request;
    request.url = std::move(url);
    request.limit = limit;
    request.limitKind = limitKind;
    auto sending = sendTimedHttpRequest(http, std::move(request));
    TimedHttpOutcome outcome = co_await std::move(sending);
    // An answer with an error status is still returned, so callers have to check the status
    // themselves.
    if (!outcome.answered())
        co_return std::nullopt;
    co_return outcome;
}

} // namespace

OssEmbeddedCatalogSource::OssEmbeddedCatalogSource() : OssEmbeddedCatalogSource(Options()) {}

// One trailing slash is dropped because catalogUri adds its own: a base ending in "/embedded/"
// becomes "/embedded" and gives "/embedded/catalog.json". Empty callables are replaced by defaults
// here, so the other methods can call them untested.
OssEmbeddedCatalogSource::OssEmbeddedCatalogSource(Options options)
    : http_(std::make_unique<QNetworkAccessManager>()),
      baseUrl_(options.baseUrl.endsWith(QLatin1Char('/')) ? options.baseUrl.chopped(1) : options.baseUrl),
      manifestLoader_(options.manifestLoader ? std::move(options.manifestLoader)
                                             : ManifestLoader(&DirectoryEmbeddedCatalogSource::loadBundledManifest)),
      cacheDirProvider_(options.cacheDirProvider ? std::move(options.cacheDirProvider) : CacheDirProvider(&defaultCacheDir)),
      timeout_(options.timeout)
{
}

OssEmbeddedCatalogSource::~OssEmbeddedCatalogSource() = default;

QUrl OssEmbeddedCatalogSource::catalogUri() const
{
    return QUrl(baseUrl_ + QStringLiteral("/catalog.json"));
}

QString OssEmbeddedCatalogSource::defaultCacheDir()
{
    return OrvexPaths::applicationSupportFile(QStringLiteral("embedded-firmware"));
}

QString OssEmbeddedCatalogSource::cachedCatalogFile() const
{
    return QDir(cacheDirProvider_()).filePath(QStringLiteral("catalog.json"));
}

QString OssEmbeddedCatalogSource::blobFolder() const
{
    return QDir(cacheDirProvider_()).filePath(QStringLiteral("blobs"));
}

QCoro::Task<EmbeddedCatalogPtr> OssEmbeddedCatalogSource::parseWithBundledFirmwareFallback(QByteArray text) const
{
    // The loader is copied and text arrives by value, so nothing after the suspension reads this
    // object.
    const ManifestLoader loader = manifestLoader_;
    // The bundled manifest is needed even for a good download, so a loader failure fails that
    // attempt too.
    const QByteArray bundled = co_await loader();
    const QByteArray merged = EmbeddedCatalogVersionMerge::mergeEmptyFirmwareTargets(text, bundled);
    co_return EmbeddedCatalog::parse(merged);
}

void OssEmbeddedCatalogSource::writeCachedCatalog(const QByteArray &text) const
{
    // Stored as received; a failed write only costs the offline fallback.
    AtomicJsonFile::saveBytes(cachedCatalogFile(), text);
}

QCoro::Task<EmbeddedCatalogPtr> OssEmbeddedCatalogSource::loadCatalog()
{
    // A catalog from the cache or the built-in manifest is kept just like a downloaded one, so
    // once any source has succeeded this object does not ask the network again.
    if (loaded_)
        co_return EmbeddedCatalogPtr(loaded_);

    // 1. The network.
    auto fromNetwork = [this]() -> QCoro::Task<EmbeddedCatalogPtr> {
        // Arguments are named locals: GCC 12 mishandles temporaries inside co_await expressions.
        const QPointer<QNetworkAccessManager> http(http_.get());
        const QUrl url = catalogUri();
        auto fetching = fetchAnswer(http, url, timeout_, TimedHttpRequest::Limit::WholeExchange);
        const std::optional<TimedHttpOutcome> answer = co_await std::move(fetching);
        if (!answer || answer->status != 200)
            co_return EmbeddedCatalogPtr();
        // Parsing comes before writing: a text that does not parse throws here and leaves the last
        // good file in place. The raw body is cached, not the merged text, so a later read merges
        // it with the manifest bundled at that time.
        EmbeddedCatalogPtr catalog = co_await parseWithBundledFirmwareFallback(answer->body);
        writeCachedCatalog(answer->body);
        co_return catalog;
    };
    QCoro::Task<EmbeddedCatalogPtr> networkAttempt = orNothing(fromNetwork);
    EmbeddedCatalogPtr catalog = co_await std::move(networkAttempt);

    // 2. The last good download.
    if (!catalog) {
        auto fromCache = [this]() -> QCoro::Task<EmbeddedCatalogPtr> {
            const QString path = cachedCatalogFile();
            // A missing file is the normal state before the first successful download and simply
            // leads on to the built-in catalog.
            if (!QFileInfo(path).isFile())
                co_return EmbeddedCatalogPtr();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw FileSystemException::cannotRead(path, file.errorString());
            const QByteArray text = file.readAll();
            EmbeddedCatalogPtr cached = co_await parseWithBundledFirmwareFallback(text);
            co_return cached;
        };
        QCoro::Task<EmbeddedCatalogPtr> cacheAttempt = orNothing(fromCache);
        catalog = co_await std::move(cacheAttempt);
    }

    // 3. The built-in catalog; its failures reach the caller.
    if (!catalog) {
        const ManifestLoader loader = manifestLoader_;
        const QByteArray bundled = co_await loader();
        // The manifest takes the same path as the other texts, which loads it a second time and
        // merges it with itself.
        catalog = co_await parseWithBundledFirmwareFallback(bundled);
    }
    loaded_ = catalog;
    co_return catalog;
}

QCoro::Task<QByteArray> OssEmbeddedCatalogSource::loadFirmwareSegment(EmbeddedFirmwareSegment segment)
{
    // Tested first because a bundled asset is served without needing an address or a digest.
    if (DirectoryEmbeddedCatalogSource::isBundledFirmwareAsset(segment)) {
        QByteArray bytes = co_await DirectoryEmbeddedCatalogSource::loadBundledFirmwareAsset(segment);
        co_return bytes;
    }
    if (!segment.url || !segment.sha256)
        throw EmbeddedFirmwareUnavailableException(QStringLiteral("该固件暂未发布到云端，请更新固件目录后重试。"));

    const EmbeddedFirmwareBlobCache cache(blobFolder());
    // The digest is the cache key, so a hit needs no request, and segments with equal content
    // share one blob.
    if (std::optional<QByteArray> cached = cache.take(*segment.sha256))
        co_return *cached;

    const QPointer<QNetworkAccessManager> http(http_.get());
    const QUrl url(*segment.url);
    // With the idle limit a large segment may take longer than timeout_ in total, as long as no
    // single silence reaches it.
    auto fetching = fetchAnswer(http, url, timeout_, TimedHttpRequest::Limit::Idle);
    const std::optional<TimedHttpOutcome> answer = co_await std::move(fetching);
    if (!answer)
        throw EmbeddedFirmwareUnavailableException(QStringLiteral("固件下载失败，请检查网络后重试。"));
    if (answer->status != 200)
        throw EmbeddedFirmwareUnavailableException(QStringLiteral("固件下载失败，请稍后重试。"));
    // The digest is checked before storing, so a damaged download is neither cached under this key
    // nor returned.
    if (EmbeddedFirmwareBlobCache::digestOf(answer->body) != *segment.sha256)
        throw EmbeddedFirmwareUnavailableException(QStringLiteral("固件校验失败，文件可能已损坏，请稍后重试。"));
    cache.store(*segment.sha256, answer->body);
    co_return answer->body;
}
