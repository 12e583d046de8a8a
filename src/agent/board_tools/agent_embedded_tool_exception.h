#pragma once

#include "common/orvex_exception.h"

// A failure of one of the board agent's tools; its message becomes the failed result's text.
class AgentEmbeddedToolException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};
