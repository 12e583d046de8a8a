#pragma once

#include "common/orvex_exception.h"

// The bytes of a firmware (or one of its segments) cannot be had, or the firmware
// cannot be flashed; the message says why.
class EmbeddedFirmwareUnavailableException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};
