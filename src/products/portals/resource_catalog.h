#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The course catalogue as read from the course site's catalogue page: categories,
// their product groups and the course products, in page order.

struct ResourceCatalogProduct {
    QString title;
    // Absolute web address of the picture, or empty.
    QString imageUrl;
    QUrl detailUri;
    // The course site's product id, or empty.
    QString productId;
    std::optional<QUrl> completeUri;

    // A course with online documents (opened instead of the detail page).
    bool supportsDocumentAccess() const { return !productId.isEmpty(); }
};

struct ResourceCatalogGroup {
    QString title;
    QList<ResourceCatalogProduct> products;
};

struct ResourceCatalogCategory {
    QString id;
    QString name;
    QList<ResourceCatalogGroup> groups;

    int productCount() const;
};

// The categories of a catalogue page, never empty; throws ResourceCatalogException
// (format) when the page does not hold the catalogue. Malformed links are skipped.
QList<ResourceCatalogCategory> parseResourceCatalog(const QString &html);
QList<ResourceCatalogCategory> parseResourceCatalog(const QByteArray &utf8Html);

// An address of the page made absolute: only texts starting with "/", "http://" or
// "https://" count, and only web results with a host.
std::optional<QUrl> absoluteResourceUri(const QUrl &base, const QString &text);
