#pragma once

#include "common/orvex_exception.h"

// The runtime package shipped with the application is missing or damaged.
class RuntimeBundleException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};
