#pragma once

#include "embedded/catalog/embedded_catalog.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

// The search text of the boards picker as it is kept: trimmed and lower-cased.
QString normalizedEmbeddedProductQuery(const QString &text);

// The words a product is found by, lower-cased and joined with single spaces: id,
// title, subtitle, generation, then each flash target's id, title and chip.
QString embeddedProductSearchText(const EmbeddedProduct &product);

// Whether a product matches a normalized query; an empty query matches everything.
bool embeddedProductMatchesQuery(const EmbeddedProduct &product, const QString &query);

// The catalog series a hub series shows; none keeps every series.
std::optional<QStringList> embeddedSeriesFilter(const QString &seriesId);

// The category a product is grouped under: trimmed, "其他" when absent or blank.
QString embeddedProductCategory(const EmbeddedProduct &product);

// Whether category a is shown before category b: the fixed list first in its order,
// then the others by UTF-16 code units, "其他" last.
bool embeddedCategoryBefore(const QString &a, const QString &b);

// The picker's groups over one catalog: the products of the series kept for a hub
// series that match a query, grouped by category in the picker's order. The search
// texts are computed once per catalog, so a keystroke only compares texts.
class EmbeddedProductIndex {
public:
    explicit EmbeddedProductIndex(EmbeddedCatalogPtr catalog);

    const EmbeddedCatalogPtr &catalog() const { return catalog_; }
    // Groups with id "category-" + category and the category as title.
    QList<EmbeddedSeriesGroup> groups(const QString &seriesId, const QString &query) const;

private:
    struct Entry {
        QString seriesId;
        EmbeddedProductPtr product;
        QString searchText;
        QString category;
    };

    EmbeddedCatalogPtr catalog_;
    std::vector<Entry> entries_;
};
