#pragma once

#include "common/orvex_exception.h"

// A failure of the remote desktop's RFB connection, with the sentence the view shows.
class RfbException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};
