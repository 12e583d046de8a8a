#pragma once

#include "device_setup/catalog/device_product_presentation.h"
#include "embedded/catalog/embedded_catalog.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// A boards-catalog product as QML holds it: a value that shares the immutable record,
// so views, the hub's selection and the workbench can pass it around and hand it back
// to C++ without owning anything.
class EmbeddedProductValue {
    Q_GADGET
    QML_VALUE_TYPE(embeddedProduct)

    Q_PROPERTY(bool valid READ valid CONSTANT)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(QString image READ image CONSTANT)
    Q_PROPERTY(QString generation READ generation CONSTANT)
    Q_PROPERTY(bool hasOverview READ hasOverview CONSTANT)
    Q_PROPERTY(QString summary READ summary CONSTANT)
    Q_PROPERTY(QVariantList specs READ specs CONSTANT)
    Q_PROPERTY(bool flashSupported READ flashSupported CONSTANT)
    Q_PROPERTY(QVariantMap presentation READ presentation CONSTANT)

public:
    EmbeddedProductValue() = default;
    explicit EmbeddedProductValue(EmbeddedProductPtr product) : product_(std::move(product)) {}

    const EmbeddedProductPtr &product() const { return product_; }

    bool valid() const { return product_ != nullptr; }
    QString id() const;
    QString title() const;
    QString subtitle() const;
    QString image() const;
    QString generation() const;
    bool hasOverview() const;
    QString summary() const;
    // [{label, value}] in catalog order.
    QVariantList specs() const;
    // Whether its flash wizard opens (EmbeddedProduct::offersFlashing): a target whose chip
    // is known, with catalog firmware or for a local file.
    bool flashSupported() const;
    QVariantMap presentation() const;

    bool operator==(const EmbeddedProductValue &other) const { return product_ == other.product_; }

private:
    EmbeddedProductPtr product_;
};

// How a board product shows as a device card: on My Devices, on the hub's card flight
// into the boards experience and on the board workbench's sidebar.
// The picture of a board whose catalog entry names none (tools/make_board_pictures.py).
inline constexpr const char *kEmbeddedBoardPicture = "assets/embedded/pictures/board.svg";

DeviceProductPresentation embeddedProductPresentation(const EmbeddedProduct &product);
