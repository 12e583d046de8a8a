#pragma once

#include "common/orvex_exception.h"

// A board project folder that has nothing to export, or is not there at all.
class EmbeddedWorkspaceExportException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};
