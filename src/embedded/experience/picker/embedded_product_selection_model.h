#pragma once

#include "embedded/experience/embedded_catalog_source_handle.h"
#include "embedded/experience/picker/embedded_product_group_list.h"
#include "embedded/experience/picker/embedded_product_index.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

// The state of the boards picker: the catalog load (with retry), the search text and
// the category groups of the chosen hub series. Loading starts once the page has its
// properties (or at load()).
//
// `groups` lists every group of the series (roles groupId, title, tiles), those the
// search misses with no card shown; an item is {id, product (embeddedProduct), enabled}.
class EmbeddedProductSelectionModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(EmbeddedCatalogSourceHandle *catalogSource READ catalogSource WRITE setCatalogSource NOTIFY catalogSourceChanged)
    Q_PROPERTY(QString seriesId READ seriesId WRITE setSeriesId NOTIFY changed)
    Q_PROPERTY(QString query READ query NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool catalogEmpty READ catalogEmpty NOTIFY changed)
    Q_PROPERTY(EmbeddedProductGroupList *groups READ groups CONSTANT)

public:
    explicit EmbeddedProductSelectionModel(QObject *parent = nullptr);
    ~EmbeddedProductSelectionModel() override;

    EmbeddedCatalogSourceHandle *catalogSource() const { return catalogSource_; }
    void setCatalogSource(EmbeddedCatalogSourceHandle *source);
    QString seriesId() const { return seriesId_; }
    void setSeriesId(const QString &seriesId);
    QString query() const { return query_; }
    bool loading() const { return loading_; }
    QString error() const { return error_.value_or(QString()); }
    bool catalogEmpty() const;
    EmbeddedProductGroupList *groups() const { return groups_; }

    // The search box's text: kept trimmed and lower-cased; a change that leaves the
    // query as it was redraws nothing.
    Q_INVOKABLE void setSearchText(const QString &text);
    // Loads the catalog (again); a load that finishes after the page is gone is dropped.
    Q_INVOKABLE void load();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void catalogSourceChanged();
    void changed();

private:
    QCoro::Task<> runLoad(quint64 generation);
    void rebuildGroups();
    QVariant itemFor(const EmbeddedProductPtr &product);

    QPointer<EmbeddedCatalogSourceHandle> catalogSource_;
    EmbeddedCatalogSourceHandle *ownSource_ = nullptr;
    QString seriesId_;
    QString query_;
    bool loading_ = true;
    bool started_ = false;
    std::optional<QString> error_;
    std::optional<EmbeddedProductIndex> index_;
    EmbeddedProductGroupList *groups_;
    QHash<const EmbeddedProduct *, QVariant> items_;
    quint64 generation_ = 0;
};
