#pragma once

#include "lerobot/output/lerobot_failure_hint.h"

#include <QString>

#include <optional>

// Classifies a failed task by its output. For a finished process errorText is its
// standard error and outputText its standard output; for a task that could not start,
// errorText is the runner's message and outputText is empty. None when nothing known
// matches.
std::optional<LeRobotFailureHint> interpretLeRobotFailure(const QString &commandId, const QString &errorText,
                                                          const QString &outputText);
