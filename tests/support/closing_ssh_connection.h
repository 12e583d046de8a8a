#pragma once

#include "support/unusable_ssh_connection.h"

// A connection that does nothing but note that it was closed (into `closed`, which the
// test owns, when given).
class ClosingSshConnection : public UnusableSshConnection {
public:
    explicit ClosingSshConnection(bool *closedFlag = nullptr)
        : UnusableSshConnection([this, closedFlag] {
            closed = true;
            if (closedFlag)
                *closedFlag = true;
        })
    {
    }

    bool closed = false;
};
