#pragma once

#include "common/orvex_exception.h"

// A workshop picture that cannot be read as a picture, or a cover that cannot be made
// from it.
class WorkshopImageFormatException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};
