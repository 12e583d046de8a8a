#pragma once

#include "common/orvex_exception.h"

// Something the agent received that it cannot use, such as a model reply without a
// usable context summary.
class AgentFormatException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};
