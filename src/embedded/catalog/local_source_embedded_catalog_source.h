#pragma once

#include "embedded/catalog/embedded_catalog_source.h"

#include <QString>

#include <memory>

// A developer's local override of products' source packages: for every product with
// a folder "<root>/<productId>" holding "packages.json", the packages listed there
// replace or extend the catalog's. Local packages have neither address nor digest.
// Segments always come from the wrapped source.
class LocalSourceEmbeddedCatalogSource : public EmbeddedCatalogSource {
public:
    LocalSourceEmbeddedCatalogSource(std::shared_ptr<EmbeddedCatalogSource> wrapped, QString localSourceRoot);

    const std::shared_ptr<EmbeddedCatalogSource> &wrapped() const { return wrapped_; }
    const QString &localSourceRoot() const { return root_; }

    // The root is set and names an existing folder (tested on every call).
    bool isActive() const;

    QCoro::Task<EmbeddedCatalogPtr> loadCatalog() override;
    QCoro::Task<QByteArray> loadFirmwareSegment(EmbeddedFirmwareSegment segment) override;

    // The product with its local packages merged in (the product itself without any).
    EmbeddedProductPtr merge(const EmbeddedProductPtr &product) const;

private:
    std::shared_ptr<EmbeddedCatalogSource> wrapped_;
    QString root_;
};

// ORVEXDECK_EMBEDDED_SOURCE_ROOT (trimmed) when set, else ".orvexdeck/embedded/sources"
// in the home folder (HOME, or USERPROFILE when HOME is unset); empty without either.
QString defaultLocalSourceRoot();

// The accepted entries of "<root>/<productId>/packages.json", in file order; empty
// without the file or when it is not a JSON array. Reading an existing file that
// cannot be read raises OrvexException.
QList<EmbeddedSourcePackage> localSourcePackages(const QString &root, const QString &productId);
