#pragma once

#include "common/orvex_exception.h"

// A path the board agent wrote that would leave its project copy, or a folder name that
// could not be used for a workspace.
class AgentWorkspaceException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};
