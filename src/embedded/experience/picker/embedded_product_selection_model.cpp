/*
 * Drives the boards picker from catalog load to visible cards. A load runs as a coroutine and, on
 * success, replaces the index. A new index, series or query then leads to rebuildGroups(), which
 * hands the full and the matching items to the group list. Each load carries a generation number,
 * so only the latest one may change the state.
 */
#include "embedded/experience/picker/embedded_product_selection_model.h"

#include "embedded/catalog/embedded_catalog_format_exception.h"
#include "embedded/experience/embedded_product_value.h"

EmbeddedProductSelectionModel::EmbeddedProductSelectionModel(QObject *parent)
    : QObject(parent),
      groups_(new EmbeddedProductGroupList(this))
{
}

EmbeddedProductSelectionModel::~EmbeddedProductSelectionModel() = default;

void EmbeddedProductSelectionModel::setCatalogSource(EmbeddedCatalogSourceHandle *source)
{
    if (catalogSource_ == source)
        return;
    catalogSource_ = source;
    Q_EMIT catalogSourceChanged();
}

void EmbeddedProductSelectionModel::setSeriesId(const QString &seriesId)
{
    if (seriesId_ == seriesId)
        return;
    seriesId_ = seriesId;
    // Before the first successful load there is no index, so this yields no groups; the load's own
    // rebuild picks up the series later.
    rebuildGroups();
    Q_EMIT changed();
}

bool EmbeddedProductSelectionModel::catalogEmpty() const
{
    return !index_ || !index_->catalog() || index_->catalog()->series.isEmpty();
}

void EmbeddedProductSelectionModel::setSearchText(const QString &text)
{
    const QString query = normalizedEmbeddedProductQuery(text);
    if (query == query_)
        return;
    query_ = query;
    rebuildGroups();
    Q_EMIT changed();
}

void EmbeddedProductSelectionModel::componentComplete()
{
    // A load() called before the component was complete has already begun the work, and a second
    // one would only supersede it.
    if (!started_)
        load();
}

void EmbeddedProductSelectionModel::load()
{
    started_ = true;
    loading_ = true;
    error_.reset();
    Q_EMIT changed();
    // Raising the number outdates a load still in progress: if load 1 finishes after load 2 began,
    // it finds generation_ at 2 and leaves without a trace.
    runLoad(++generation_);
}

QCoro::Task<> EmbeddedProductSelectionModel::runLoad(quint64 generation)
{
    // The object may be destroyed while the coroutine is suspended, and this pointer then turns
    // null.
    QPointer<EmbeddedProductSelectionModel> self(this);
    if (!catalogSource_) {
        ownSource_ = ownSource_ ? ownSource_ : new EmbeddedCatalogSourceHandle(this);
        catalogSource_ = ownSource_;
    }
    // A local shared pointer keeps the source alive across the suspension, even if the handle goes
    // away or is replaced.
    const std::shared_ptr<EmbeddedCatalogSource> source = catalogSource_->source();
    std::optional<QString> failure;
    EmbeddedCatalogPtr catalog;
    try {
        auto loading = source->loadCatalog();
        catalog = co_await std::move(loading);
    } catch (const EmbeddedCatalogFormatException &error) {
        failure = error.message();
    } catch (const OrvexException &error) {
        failure = QStringLiteral("加载产品目录失败：") + error.toString();
    }
    // self is tested first, because reading generation_ on a destroyed object would be invalid. A
    // failure is held in a local until here, so an outdated load cannot show its error either.
    if (!self || generation != generation_)
        co_return;
    if (failure) {
        // Index and groups stay untouched, so a failed reload keeps the products of the previous
        // catalog.
        error_ = failure;
    } else {
        // The cache is keyed by product address, which a new catalog may reuse for another
        // product, so it is emptied before the rebuild fills it again.
        items_.clear();
        index_.emplace(catalog);
        rebuildGroups();
    }
    loading_ = false;
    Q_EMIT changed();
}

QVariant EmbeddedProductSelectionModel::itemFor(const EmbeddedProductPtr &product)
{
    // Each product's map is built once per catalog, so the matching list and the full list hold
    // the same item and a keystroke creates none anew.
    auto found = items_.constFind(product.get());
    if (found == items_.constEnd()) {
        const QVariantMap item{
            {QStringLiteral("id"), product->id},
            {QStringLiteral("product"), QVariant::fromValue(EmbeddedProductValue(product))},
            {QStringLiteral("enabled"), product->offersFlashing()},
        };
        found = items_.insert(product.get(), item);
    }
    return *found;
}

void EmbeddedProductSelectionModel::rebuildGroups()
{
    QList<EmbeddedProductGroupList::Group> groups;
    if (index_) {
        QHash<QString, QVariantList> matching;
        for (const EmbeddedSeriesGroup &group : index_->groups(seriesId_, query_)) {
            QVariantList &items = matching[group.id];
            items.reserve(group.products.size());
            for (const EmbeddedProductPtr &product : group.products)
                items.append(itemFor(product));
        }
        // Every group of the series, in category order; those the search misses are empty.
        for (const EmbeddedSeriesGroup &group : index_->groups(seriesId_, QString())) {
            QVariantList all;
            all.reserve(group.products.size());
            for (const EmbeddedProductPtr &product : group.products)
                all.append(itemFor(product));
            // value() gives an empty list for a group the search missed, which the group list
            // takes as hidden.
            groups.append({group.id, group.title, matching.value(group.id), all});
        }
    }
    groups_->replace(std::move(groups));
}
