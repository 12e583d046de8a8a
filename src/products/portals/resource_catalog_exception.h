#pragma once

#include "common/orvex_exception.h"

#include <QUrl>

// A failed course catalogue load: the page could not be fetched, was not UTF-8, or
// did not hold the catalogue. The portal shows its own words for every kind; the
// message says what went wrong for diagnostics.
class ResourceCatalogException : public OrvexException {
public:
    enum class Kind { Network, Http, Encoding, Format };

    ResourceCatalogException(Kind kind, QString message, QUrl address = {});
    QString className() const override;

    Kind kind() const { return kind_; }
    // The address that was fetched (network, HTTP and encoding failures).
    const QUrl &address() const { return address_; }

private:
    Kind kind_;
    QUrl address_;
};
