#pragma once

#include "embedded/catalog/embedded_catalog_source.h"

#include <QString>

#include <functional>

// The catalog the application carries among its assets, with segment files taken from
// the built-in firmware assets or from a firmware folder on disk.
class DirectoryEmbeddedCatalogSource : public EmbeddedCatalogSource {
public:
    using ManifestLoader = std::function<QCoro::Task<QByteArray>()>;

    // Defaults: _defaultFirmwareRoot() and loadBundledManifest.
    explicit DirectoryEmbeddedCatalogSource(std::optional<QString> firmwareRoot = std::nullopt,
                                            ManifestLoader manifestLoader = {});

    const QString &firmwareRoot() const { return firmwareRoot_; }

    QCoro::Task<EmbeddedCatalogPtr> loadCatalog() override;
    QCoro::Task<QByteArray> loadFirmwareSegment(EmbeddedFirmwareSegment segment) override;

    // The built-in catalog document; fails with EmbeddedFirmwareUnavailableException
    // when the application carries none.
    static QCoro::Task<QByteArray> loadBundledManifest();
    static bool isBundledFirmwarePath(const QString &path);
    static bool isBundledFirmwareAsset(const EmbeddedFirmwareSegment &segment);
    // The bytes of a built-in firmware asset, checked against the segment's digest.
    static QCoro::Task<QByteArray> loadBundledFirmwareAsset(EmbeddedFirmwareSegment segment);

    // The file that holds a segment path under the firmware root (it may not exist).
    QString resolveFirmwareFile(const QString &path) const;
    // ORVEXDECK_EMBEDDED_FIRMWARE_ROOT when set and not blank, else the built-in folder.
    static QString defaultFirmwareRoot();

private:
    QString firmwareRoot_;
    ManifestLoader manifestLoader_;
    EmbeddedCatalogPtr loaded_;
};
