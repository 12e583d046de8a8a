#pragma once

#include "common/orvex_exception.h"

// A failure of the remote desktop's preparation or tunnel, with the sentence shown.
class RemoteDesktopException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};
