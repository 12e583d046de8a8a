/*
 * Answers which products of a series match a query, and in which category groups they appear. The
 * constructor flattens the catalog into entries that carry their search text and category
 * ready-made. groups() then filters those entries by series and by query, collects them by
 * category and sorts the groups. Inside a group the products keep the order of the catalog.
 */
#include "embedded/experience/picker/embedded_product_index.h"

#include <QHash>

#include <algorithm>

namespace {

const QString kOtherCategory = QStringLiteral("其他");

const QStringList &fixedCategoryOrder()
{
    static const QStringList order = {
        QStringLiteral("开发板与扩展板"), QStringLiteral("视觉与 AI 模块"), QStringLiteral("机械臂"),
        QStringLiteral("机械手掌"),       QStringLiteral("人形机器人"),     QStringLiteral("足式机器人"),
        QStringLiteral("小车与底盘"),     QStringLiteral("教学套件"),
    };
    return order;
}

// 0 for the fixed categories (their position breaks ties), 1 for the rest, 2 for "其他".
int categoryRank(const QString &category)
{
    if (category == kOtherCategory)
        return 2;
    return fixedCategoryOrder().contains(category) ? 0 : 1;
}

} // namespace

QString normalizedEmbeddedProductQuery(const QString &text)
{
    return text.trimmed().toLower();
}

QString embeddedProductSearchText(const EmbeddedProduct &product)
{
    QStringList words = {product.id, product.title};
    if (product.subtitle)
        words << *product.subtitle;
    if (product.generation)
        words << *product.generation;
    for (const EmbeddedFlashTargetPtr &target : product.targets)
        words << target->id << target->title << target->chip;
    // Since the fields are joined, a query may span two of them: id "uno" and title "Board" give
    // "uno board", which "o b" matches.
    return words.join(QLatin1Char(' ')).toLower();
}

// The query must already have gone through normalizedEmbeddedProductQuery(): the product's text is
// lower-case, so a query with a capital letter finds nothing.
bool embeddedProductMatchesQuery(const EmbeddedProduct &product, const QString &query)
{
    return query.isEmpty() || embeddedProductSearchText(product).contains(query);
}

std::optional<QStringList> embeddedSeriesFilter(const QString &seriesId)
{
    static const QHash<QString, QStringList> table = {
        {QStringLiteral("esp32"), {QStringLiteral("esp32")}},
        {QStringLiteral("arduino"), {QStringLiteral("arduino")}},
        {QStringLiteral("stm32"), {QStringLiteral("stm32")}},
        {QStringLiteral("k12"), {QStringLiteral("k12")}},
        {QStringLiteral("vision-modules"), {QStringLiteral("vision-modules")}},
    };
    const auto found = table.constFind(seriesId);
    // An id outside the table means no filter at all, which differs from an empty list: that would
    // keep no series.
    if (found == table.constEnd())
        return std::nullopt;
    return *found;
}

QString embeddedProductCategory(const EmbeddedProduct &product)
{
    const QString category = product.category.value_or(QString()).trimmed();
    return category.isEmpty() ? kOtherCategory : category;
}

// Compares ranks first, so ties are broken only between categories of the same kind. For example
// "机械臂" (position 2) comes before "教学套件" (position 7), and both come before a category outside the
// fixed list.
bool embeddedCategoryBefore(const QString &a, const QString &b)
{
    const int rankA = categoryRank(a);
    const int rankB = categoryRank(b);
    if (rankA != rankB)
        return rankA < rankB;
    if (rankA == 0)
        return fixedCategoryOrder().indexOf(a) < fixedCategoryOrder().indexOf(b);
    return a < b;
}

EmbeddedProductIndex::EmbeddedProductIndex(EmbeddedCatalogPtr catalog)
    : catalog_(std::move(catalog))
{
    // Without a catalog there are no entries, and groups() returns an empty list.
    if (!catalog_)
        return;
    for (const EmbeddedSeriesGroupPtr &series : catalog_->series) {
        for (const EmbeddedProductPtr &product : series->products)
            entries_.push_back(Entry{series->id, product, embeddedProductSearchText(*product), embeddedProductCategory(*product)});
    }
}

QList<EmbeddedSeriesGroup> EmbeddedProductIndex::groups(const QString &seriesId, const QString &query) const
{
    const std::optional<QStringList> keptSeries = embeddedSeriesFilter(seriesId);
    QList<EmbeddedSeriesGroup> groups;
    // Maps a category to its position in groups rather than to a pointer, because appending may
    // move the elements.
    QHash<QString, qsizetype> groupOf;
    for (const Entry &entry : entries_) {
        if (keptSeries && !keptSeries->contains(entry.seriesId))
            continue;
        if (!query.isEmpty() && !entry.searchText.contains(query))
            continue;
        auto found = groupOf.constFind(entry.category);
        if (found == groupOf.constEnd()) {
            // The size before the append is the position the new group is about to get: 0 for the
            // first category, 1 for the second.
            found = groupOf.insert(entry.category, groups.size());
            groups.append(EmbeddedSeriesGroup{QStringLiteral("category-") + entry.category, entry.category, {}});
        }
        groups[*found].products.append(entry.product);
    }
    // Sorting makes the positions in groupOf stale, so it has to come after the last product is
    // placed.
    std::stable_sort(groups.begin(), groups.end(), [](const EmbeddedSeriesGroup &a, const EmbeddedSeriesGroup &b) {
        return embeddedCategoryBefore(a.title, b.title);
    });
    return groups;
}
