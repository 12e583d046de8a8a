/*
 * Keeps the state behind a course catalogue view: the loaded catalogue, the chosen category and
 * the open course page. A refresh awaits the loader and then either replaces the catalogue or
 * records the exception; a generation counter decides whether its result still counts. Selecting
 * and opening work on that state and end in one change signal, after which the value getters
 * rebuild plain maps and lists for QML. Until a non-empty catalogue has been loaded, the built-in
 * categories stand in.
 */
#include "products/portals/resource_portal_controller.h"

#include "products/portals/portal_sites.h"

#include <QPointer>

#include <memory>

namespace {

QVariantMap categoryValue(const ResourceCategory &category)
{
    return {{QStringLiteral("id"), category.id}, {QStringLiteral("label"), category.label},
            {QStringLiteral("icon"), category.icon}};
}

// The address goes out fully percent-encoded, so a space in it reaches the view as %20.
QVariantMap productValue(const ResourceCatalogProduct &product)
{
    return {{QStringLiteral("title"), product.title}, {QStringLiteral("imageUrl"), product.imageUrl},
            {QStringLiteral("detailUri"), product.detailUri.toString(QUrl::FullyEncoded)}};
}

} // namespace

const QList<ResourceCategory> &builtInResourceCategories()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. The constructor takes the first entry, so the list must not be empty.
    static const QList<ResourceCategory> categories{
        {QStringLiteral("116"), QStringLiteral("全栈ROS专区"), 0xE53E},
        {QStringLiteral("186"), QStringLiteral("JETSON专区"), 0xE0A9},
        {QStringLiteral("181"), QStringLiteral("树莓派专区"), 0xE0A9},
        {QStringLiteral("177"), QStringLiteral("ESP32&Arduino专区"), 0xE45C},
        {QStringLiteral("184"), QStringLiteral("STM32专区"), 0xE0A9},
        {QStringLiteral("205"), QStringLiteral("micro:bit&Scratch专区"), 0xE29C},
        {QStringLiteral("194"), QStringLiteral("嵌入式配件专区"), 0xE142},
        {QStringLiteral("121"), QStringLiteral("智能舵机专区"), 0xE37F},
        {QStringLiteral("207"), QStringLiteral("机器人配件专区"), 0xE1BB},
    };
    return categories;
}

int resourceIconFor(const QString &id, int position)
{
    for (const ResourceCategory &category : builtInResourceCategories())
        if (category.id == id)
            return category.icon;
    static constexpr int kFallback[] = {0xE4B3, 0xE0A9, 0xE0A9, 0xE45C, 0xE37F};
    // The double remainder keeps the index within 0 to 4 for negative positions too: 7 gives 2,
    // and -1 gives (-1 + 5) % 5 = 4.
    return kFallback[((position % 5) + 5) % 5];
}

// The lambda picks the overload without arguments, since the bare name of an overloaded function
// cannot initialise a std::function.
ResourcePortalController::ResourcePortalController(QObject *parent)
    : QObject(parent)
    , loader_([]() { return loadResourceCatalog(); })
    , selectedCategory_(builtInResourceCategories().first())
{
}

ResourcePortalController::~ResourcePortalController()
{
    // A refresh still awaiting its loader finds the controller gone through its guard.
    disposed_ = true;
}

void ResourcePortalController::setLoader(ResourceCatalogLoader loader) { loader_ = std::move(loader); }

void ResourcePortalController::notifyListeners()
{
    if (!disposed_)
        Q_EMIT changed();
}

void ResourcePortalController::refresh()
{
    // Dropping the task does not cancel it: a QCoro coroutine starts at once and runs on to its
    // end without an owner.
    auto run = refreshAsync();
    Q_UNUSED(run);
}

QCoro::Task<> ResourcePortalController::refreshAsync()
{
    if (disposed_)
        co_return;
    // With two overlapping refreshes the first holds 1 and the second 2; when the first completes,
    // the counter is 2 and its result is dropped.
    const int generation = ++catalogGeneration_;
    loading_ = true;
    error_ = nullptr;
    notifyListeners();

    // The controller can be deleted while the load is suspended; the guard then turns null, and it
    // has to be tested before any member is touched.
    QPointer<ResourcePortalController> self(this);
    // An empty list is a successful load, so success is told by the optional being set and not by
    // its content.
    std::optional<QList<ResourceCatalogCategory>> result;
    std::exception_ptr failure;
    // The loader call is inside the try as well, so a loader that throws before returning a task
    // ends in the same error state.
    try {
        auto load = loader_();
        result = co_await std::move(load);
    } catch (...) {
        failure = std::current_exception();
    }
    // A disposed or newer refresh owns the state now.
    if (!self || self->disposed_ || self->catalogGeneration_ != generation)
        co_return;
    if (result) {
        catalogs_ = std::move(*result);
        const bool known = std::any_of(catalogs_.cbegin(), catalogs_.cend(),
                                       [this](const ResourceCatalogCategory &c) { return c.id == selectedCategory_.id; });
        // A selection missing from the new catalogue moves to its first category: with "116"
        // selected and "186", "181" loaded, "186" is selected. An empty catalogue leaves the
        // selection alone.
        if (!catalogs_.isEmpty() && !known)
            selectedCategory_ = {catalogs_.first().id, catalogs_.first().name, resourceIconFor(catalogs_.first().id, 0)};
    } else {
        // The catalogue from an earlier successful load is left in place.
        error_ = failure;
    }
    // Only the latest refresh gets here, so an older one cannot clear the flag while a newer one
    // is still running.
    loading_ = false;
    notifyListeners();
}

QList<ResourceCategory> ResourcePortalController::categories() const
{
    if (catalogs_.isEmpty())
        return builtInResourceCategories();
    QList<ResourceCategory> loaded;
    for (int i = 0; i < catalogs_.size(); ++i)
        loaded.append({catalogs_[i].id, catalogs_[i].name, resourceIconFor(catalogs_[i].id, i)});
    return loaded;
}

std::optional<ResourceCatalogCategory> ResourcePortalController::selectedCatalog() const
{
    for (const ResourceCatalogCategory &category : catalogs_)
        if (category.id == selectedCategory_.id)
            return category;
    return std::nullopt;
}

void ResourcePortalController::select(const ResourceCategory &category)
{
    selectedCategory_ = category;
    // The open course page belongs to the previous category, so it closes with the switch.
    selectedProduct_.reset();
    contentUri_.reset();
    notifyListeners();
}

// Searches what the sidebar currently shows, loaded or built-in. An unknown id changes nothing and
// sends no signal.
void ResourcePortalController::selectCategory(const QString &id)
{
    for (const ResourceCategory &category : categories())
        if (category.id == id)
            return select(category);
}

void ResourcePortalController::openProduct(const ResourceCatalogProduct &product)
{
    // Products without document access open their detail page. The others need a completeUri;
    // lacking one, they only raise a notice, and whatever page was open stays open.
    if (!product.supportsDocumentAccess()) {
        selectedProduct_ = product;
        contentUri_ = product.detailUri;
    } else if (product.completeUri) {
        selectedProduct_ = product;
        contentUri_ = *product.completeUri;
    } else {
        // This signal bypasses notifyListeners(), so it needs its own check for disposal.
        if (!disposed_)
            Q_EMIT notice(QStringLiteral("该课程暂时没有可用的在线资料。"));
        return;
    }
    notifyListeners();
}

void ResourcePortalController::openProductAt(int groupIndex, int productIndex)
{
    // A copy of the category, so the product reference passed on stays valid even if a listener
    // changes the catalogue meanwhile.
    const std::optional<ResourceCatalogCategory> catalog = selectedCatalog();
    if (!catalog || groupIndex < 0 || groupIndex >= catalog->groups.size())
        return;
    const QList<ResourceCatalogProduct> &products = catalog->groups[groupIndex].products;
    if (productIndex < 0 || productIndex >= products.size())
        return;
    openProduct(products[productIndex]);
}

void ResourcePortalController::closeProduct()
{
    if (!selectedProduct_)
        return;
    selectedProduct_.reset();
    contentUri_.reset();
    notifyListeners();
}

void ResourcePortalController::dispose()
{
    disposed_ = true;
    // A load still in flight now holds an outdated generation and is dropped when it completes.
    ++catalogGeneration_;
}

QVariantMap ResourcePortalController::selectedCategoryValue() const { return categoryValue(selectedCategory_); }

QVariantList ResourcePortalController::categoriesValue() const
{
    QVariantList list;
    for (const ResourceCategory &category : categories())
        list.append(categoryValue(category));
    return list;
}

QVariant ResourcePortalController::selectedCatalogValue() const
{
    const std::optional<ResourceCatalogCategory> catalog = selectedCatalog();
    // Without a loaded category matching the selection, the result is an invalid QVariant.
    if (!catalog)
        return {};
    QVariantList groups;
    for (const ResourceCatalogGroup &group : catalog->groups) {
        QVariantList products;
        for (const ResourceCatalogProduct &product : group.products)
            products.append(productValue(product));
        groups.append(QVariantMap{{QStringLiteral("title"), group.title}, {QStringLiteral("products"), products}});
    }
    return QVariantMap{{QStringLiteral("id"), catalog->id},
                       {QStringLiteral("name"), catalog->name},
                       {QStringLiteral("productCount"), catalog->productCount()},
                       {QStringLiteral("groups"), groups}};
}

QVariant ResourcePortalController::selectedProductValue() const
{
    if (!selectedProduct_)
        return {};
    return productValue(*selectedProduct_);
}

QStringList ResourcePortalController::allowedHosts() const
{
    const QSet<QString> hosts = resourcePortalAllowedHosts();
    // QSet has no defined order, so the order of the hosts must not be relied on.
    return QStringList(hosts.cbegin(), hosts.cend());
}
