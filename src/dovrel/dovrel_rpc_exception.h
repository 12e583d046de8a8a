#pragma once

#include "common/orvex_exception.h"

// A failure of the humanoid's RPC server: unreachable, an error status, an answer that is
// not JSON-RPC, or an operation the robot refused.
class DovrelRpcException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};
