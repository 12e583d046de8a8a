#pragma once

#include "common/orvex_exception.h"

// The user's stop ended a remote tool operation. It is never turned into a tool
// result: the session treats it as a stopped turn.
class AgentOperationCancelled : public OrvexException {
public:
    AgentOperationCancelled();
    QString className() const override;
};
