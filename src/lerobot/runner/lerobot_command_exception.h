#pragma once

#include "common/orvex_exception.h"

// A task that could not run: it did not start, its working folder was unusable, or the
// run broke. The message is what the task's status line shows.
class LeRobotCommandException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};
