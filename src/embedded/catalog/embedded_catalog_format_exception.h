#pragma once

#include "common/orvex_exception.h"

// A catalog document that breaks a rule of its format; the message names the rule.
class EmbeddedCatalogFormatException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};
