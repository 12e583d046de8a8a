#pragma once

#include "common/orvex_exception.h"

// An operation asked of a session that cannot serve it (firmware records of a device
// session), or a firmware record that cannot be merged.
class AgentSessionException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};
