#pragma once

#include "common/orvex_exception.h"

// A value handed to a function that it cannot work with (a malformed frame, an
// impossible parameter). Its message may be a developer's text: callers that show it to
// a user wrap its text form in a sentence of their own.
class InvalidArgumentException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};
