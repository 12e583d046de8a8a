#pragma once

#include "common/orvex_exception.h"

// The build service could not give the project's file tree, its archive, an image of a
// firmware record or a new cloud session.
class AgentCloudWorkspaceException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};

// The build service answered the request for a new cloud session with a refusal (any
// status but 200); the message is the service's "error", or "服务返回 <status>".
class AgentCloudSessionRefusedException : public AgentCloudWorkspaceException {
public:
    using AgentCloudWorkspaceException::AgentCloudWorkspaceException;
    QString className() const override;
};
