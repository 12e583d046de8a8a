#pragma once

#include "common/orvex_exception.h"

// A manifest text that cannot be read as a manifest.
class RuntimeManifestException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};
