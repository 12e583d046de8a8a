#pragma once

#include "common/orvex_exception.h"

// A board agent's build that the workbench did not flash; the message says why (the
// flash controller's or an engine's text, or the workbench's own refusal).
class EmbeddedAgentFlashException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};
