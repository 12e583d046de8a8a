#pragma once

#include "common/orvex_exception.h"

// A failure of the arm's gateway: unreachable, an error status, an answer that is not
// what the gateway sends, or an operation the arm refused.
class BrevianGatewayException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};
