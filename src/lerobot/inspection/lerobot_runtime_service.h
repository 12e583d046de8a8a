#pragma once

#include "lerobot/inspection/lerobot_runtime_report.h"

#include <qcoro/qcorotask.h>

// Whether the managed runtime is present, complete and of an accepted version.
class LeRobotRuntimeService {
public:
    virtual ~LeRobotRuntimeService() = default;
    virtual QCoro::Task<LeRobotRuntimeReport> inspect() = 0;
};

// Which training device the runtime can use (slower: imports torch).
class LeRobotTrainingCapabilityService {
public:
    virtual ~LeRobotTrainingCapabilityService() = default;
    virtual QCoro::Task<LeRobotTrainingCapabilities> inspectTrainingCapabilities() = 0;
};
