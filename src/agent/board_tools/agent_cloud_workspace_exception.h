#pragma once

#include "common/orvex_exception.h"

// The build service could not give the project's file tree, its archive, an image of a
// firmware record or a new cloud session.
class AgentCloudWorkspaceException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};
