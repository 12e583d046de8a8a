#pragma once

#include "embedded/catalog/directory_embedded_catalog_source.h"
#include "embedded/catalog/embedded_firmware_blob_cache.h"

#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

// The online boards catalog: "catalog.json" from the catalog's object-storage
// endpoint, the last good download kept on disk, the built-in catalog as the last
// resort; segments downloaded by address, verified by SHA-256 and cached by digest.
class OssEmbeddedCatalogSource : public EmbeddedCatalogSource {
public:
    using ManifestLoader = DirectoryEmbeddedCatalogSource::ManifestLoader;
    using CacheDirProvider = std::function<QString()>;

    // The built-in endpoint of the catalog.
    static constexpr char kDefaultBaseUrl[] = "https://firmware.orvexdeck.example/embedded";
    static constexpr std::chrono::milliseconds kDefaultTimeout{15000};

    struct Options {
        QString baseUrl = QString::fromLatin1(kDefaultBaseUrl);
        ManifestLoader manifestLoader;    // default: the built-in catalog asset
        CacheDirProvider cacheDirProvider; // default: _defaultCacheDir
        // The whole catalog request; for segment downloads, the longest silence.
        std::chrono::milliseconds timeout = kDefaultTimeout;
    };

    OssEmbeddedCatalogSource();
    explicit OssEmbeddedCatalogSource(Options options);
    ~OssEmbeddedCatalogSource() override;

    QUrl catalogUri() const;

    QCoro::Task<EmbeddedCatalogPtr> loadCatalog() override;
    QCoro::Task<QByteArray> loadFirmwareSegment(EmbeddedFirmwareSegment segment) override;

    // "embedded-firmware" in the application-support folder (not created here).
    static QString defaultCacheDir();
    QString cachedCatalogFile() const;
    QString blobFolder() const;

    // Applies the version merge with the built-in catalog, then parses.
    QCoro::Task<EmbeddedCatalogPtr> parseWithBundledFirmwareFallback(QByteArray text) const;

private:
    void writeCachedCatalog(const QByteArray &text) const;

    std::unique_ptr<QNetworkAccessManager> http_;
    QString baseUrl_;
    ManifestLoader manifestLoader_;
    CacheDirProvider cacheDirProvider_;
    std::chrono::milliseconds timeout_;
    EmbeddedCatalogPtr loaded_;
};
