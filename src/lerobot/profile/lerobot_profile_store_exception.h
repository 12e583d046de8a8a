#pragma once

#include "common/orvex_exception.h"

// The profile could not be loaded (no place to keep it) or saved.
class LeRobotProfileStoreException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};
