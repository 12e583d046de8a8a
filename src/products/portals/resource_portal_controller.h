#pragma once

#include "products/portals/resource_catalog.h"
#include "products/portals/resource_catalog_loader.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

// A category of the resources sidebar.
struct ResourceCategory {
    QString id;
    QString label;
    int icon = 0;

    bool operator==(const ResourceCategory &) const = default;
};

// The nine built-in categories, the first the default selection.
const QList<ResourceCategory> &builtInResourceCategories();

// The glyph of a category: the built-in one for its id, else a fallback by position.
int resourceIconFor(const QString &id, int position);

// The state of the resources destination: the course catalogue (loaded on each refresh,
// the last good one kept), the selected category and the open course page. Late loads
// are dropped by generation; nothing notifies after dispose().
class ResourcePortalController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QVariantMap selectedCategory READ selectedCategoryValue NOTIFY changed)
    Q_PROPERTY(QVariantList categories READ categoriesValue NOTIFY changed)
    Q_PROPERTY(bool hasCatalogs READ hasCatalogs NOTIFY changed)
    // The selected category's catalogue ({id, name, productCount, groups: [{title,
    // products: [{title, imageUrl, detailUri}]}]}), or null.
    Q_PROPERTY(QVariant selectedCatalog READ selectedCatalogValue NOTIFY changed)
    // {title, detailUri}, or null.
    Q_PROPERTY(QVariant selectedProduct READ selectedProductValue NOTIFY changed)
    Q_PROPERTY(QUrl contentUri READ contentUriValue NOTIFY changed)
    Q_PROPERTY(QStringList allowedHosts READ allowedHosts CONSTANT)

public:
    explicit ResourcePortalController(QObject *parent = nullptr);
    ~ResourcePortalController() override;

    // Tests hand in their own catalogue loader (the default is loadResourceCatalog).
    void setLoader(ResourceCatalogLoader loader);

    // Completes when the load has been applied or dropped.
    QCoro::Task<> refreshAsync();
    Q_INVOKABLE void refresh();

    QList<ResourceCategory> categories() const;
    const ResourceCategory &selectedCategory() const { return selectedCategory_; }
    const QList<ResourceCatalogCategory> &catalogs() const { return catalogs_; }
    std::optional<ResourceCatalogCategory> selectedCatalog() const;
    bool loading() const { return loading_; }
    bool hasError() const { return static_cast<bool>(error_); }
    std::exception_ptr error() const { return error_; }
    const std::optional<ResourceCatalogProduct> &selectedProduct() const { return selectedProduct_; }
    const std::optional<QUrl> &contentUri() const { return contentUri_; }
    bool disposed() const { return disposed_; }

    void select(const ResourceCategory &category);
    void openProduct(const ResourceCatalogProduct &product);
    Q_INVOKABLE void closeProduct();
    Q_INVOKABLE virtual void dispose();

    // The views' forms of select and openProduct: a category by its id, a product by
    // its place in the selected catalogue.
    Q_INVOKABLE void selectCategory(const QString &id);
    Q_INVOKABLE void openProductAt(int groupIndex, int productIndex);

    QVariantMap selectedCategoryValue() const;
    QVariantList categoriesValue() const;
    bool hasCatalogs() const { return !catalogs_.isEmpty(); }
    QVariant selectedCatalogValue() const;
    QVariant selectedProductValue() const;
    QUrl contentUriValue() const { return contentUri_.value_or(QUrl()); }
    QStringList allowedHosts() const;

Q_SIGNALS:
    void changed();
    // A message for the user about an action they took (shown as an error toast).
    void notice(const QString &message);

private:
    void notifyListeners();

    ResourceCatalogLoader loader_;
    ResourceCategory selectedCategory_;
    QList<ResourceCatalogCategory> catalogs_;
    bool loading_ = false;
    std::exception_ptr error_;
    std::optional<ResourceCatalogProduct> selectedProduct_;
    std::optional<QUrl> contentUri_;
    int catalogGeneration_ = 0;
    bool disposed_ = false;
};
