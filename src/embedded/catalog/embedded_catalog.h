#pragma once

#include "embedded/flash/embedded_chip_family.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

// ---------------------------------------------------------------------------------
// The boards catalog: series of board products, their flash targets, firmwares and
// segments, and the source packages a board agent starts from. Records are immutable
// and shared; identity (not value) tells two records apart, which is what the flash
// flow's "same target / same firmware" checks rely on.

using EmbeddedCatalogJson = nlohmann::ordered_json;

struct EmbeddedProductSpec {
    QString label;
    QString value;

    static EmbeddedProductSpec fromJson(const EmbeddedCatalogJson &json);
};

struct EmbeddedProductOverview {
    QString summary; // trimmed
    QList<EmbeddedProductSpec> specs;

    bool isEmpty() const { return summary.trimmed().isEmpty() && specs.isEmpty(); }
    static EmbeddedProductOverview fromJson(const EmbeddedCatalogJson &json);
};

struct EmbeddedFirmwareSegment {
    qint64 offset = 0;
    // A built-in firmware asset key ("assets/embedded/firmwares/…") or a path
    // relative to a firmware folder, as written.
    QString path;
    std::optional<QString> url;    // trimmed
    std::optional<QString> sha256; // 64 lower-case hexadecimal digits
    std::optional<qint64> size;    // for display only

    static EmbeddedFirmwareSegment fromJson(const EmbeddedCatalogJson &json);
    EmbeddedCatalogJson toJson() const;
};

struct EmbeddedFirmware {
    QString id;
    QString name;
    std::optional<QString> version;
    std::optional<QString> notes;
    std::optional<qint64> displayOrder;
    bool erase = false;
    QList<EmbeddedFirmwareSegment> segments;

    static std::shared_ptr<const EmbeddedFirmware> fromJson(const EmbeddedCatalogJson &json);
};
using EmbeddedFirmwarePtr = std::shared_ptr<const EmbeddedFirmware>;

struct EmbeddedFlashTarget {
    static constexpr int kDefaultBaud = 460800;

    QString id;
    QString title;
    QString chip; // as written; matched by tryParseEmbeddedChipFamily
    int baud = kDefaultBaud;
    QList<EmbeddedFirmwarePtr> firmwares;

    std::optional<EmbeddedChipFamily> chipFamily() const { return tryParseEmbeddedChipFamily(chip); }
    bool flashSupported() const { return chipFamily().has_value() && !firmwares.isEmpty(); }
    static std::shared_ptr<const EmbeddedFlashTarget> fromJson(const EmbeddedCatalogJson &json);
};
using EmbeddedFlashTargetPtr = std::shared_ptr<const EmbeddedFlashTarget>;

struct EmbeddedSourcePackage {
    QString id;
    QString name;
    QString url;    // empty for a local folder package
    QString sha256; // lower-cased; empty for a local folder package
    QString toolchain;
    QString board;
    std::optional<QString> target; // none: the package serves every target

    static std::optional<EmbeddedSourcePackage> tryParse(const EmbeddedCatalogJson &json);
};

struct EmbeddedProduct {
    QString id;
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> image;
    std::optional<QString> generation;
    std::optional<QString> category;
    QString seriesTitle;
    std::optional<EmbeddedProductOverview> overview;
    QList<EmbeddedFlashTargetPtr> targets;
    QList<EmbeddedSourcePackage> sourcePackages;

    bool flashSupported() const;
    // Whether its flash wizard opens: some target's chip is known. A board whose firmware
    // no catalog lists is flashed from a local file.
    bool offersFlashing() const;
    std::shared_ptr<const EmbeddedProduct> withSourcePackages(QList<EmbeddedSourcePackage> packages) const;
    static std::shared_ptr<const EmbeddedProduct> fromJson(const EmbeddedCatalogJson &json, const QString &seriesTitle);
};
using EmbeddedProductPtr = std::shared_ptr<const EmbeddedProduct>;

struct EmbeddedSeriesGroup {
    QString id;
    QString title;
    QList<EmbeddedProductPtr> products;

    static std::shared_ptr<const EmbeddedSeriesGroup> fromJson(const EmbeddedCatalogJson &json);
};
using EmbeddedSeriesGroupPtr = std::shared_ptr<const EmbeddedSeriesGroup>;

struct EmbeddedCatalog {
    QList<EmbeddedSeriesGroupPtr> series;

    QList<EmbeddedProductPtr> allProducts() const;
    // Parses a whole "catalog.json"; the first broken rule raises
    // EmbeddedCatalogFormatException and nothing is kept.
    static std::shared_ptr<const EmbeddedCatalog> parse(const QByteArray &text);
};
using EmbeddedCatalogPtr = std::shared_ptr<const EmbeddedCatalog>;

// The source package for a flash target: the only one, else the one bound to the
// target, else the first unbound one, else the first.
std::optional<EmbeddedSourcePackage> sourcePackageForTarget(const QList<EmbeddedSourcePackage> &packages,
                                                            const std::optional<QString> &targetId);

// A catalog text that becomes a folder name: non-empty, not "." or "..", and without
// separators or NUL.
bool isSingleEmbeddedPathComponent(const QString &text);
