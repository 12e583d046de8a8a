#pragma once

#include "common/orvex_exception.h"

// An installation step failed; the message is shown as it stands.
class RuntimeInstallException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};

// The run was paused through its token (not a failure).
struct RuntimeInstallCancelled {};
