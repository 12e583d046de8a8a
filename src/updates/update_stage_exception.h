#pragma once

#include "common/orvex_exception.h"

// A failure of the update stage or the installer, with its user-facing message.
class UpdateStageException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override { return QStringLiteral("UpdateStageException"); }
};
