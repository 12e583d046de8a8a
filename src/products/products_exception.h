#pragma once

#include "common/orvex_exception.h"

// A failure of the product workbench or of a product plug-in.
class ProductsException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};
