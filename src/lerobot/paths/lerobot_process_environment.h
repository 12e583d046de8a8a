#pragma once

#include "lerobot/paths/lerobot_environment.h"
#include "lerobot/paths/lerobot_host_context.h"

#include <QString>

// The whole environment of a task process that runs executable: the few variables a
// Python program needs from the application's own environment (never HOME, tokens or
// keys), then explicitEnvironment, PYTHONUNBUFFERED=1 unless given, and the
// executable's folder at the front of PATH.
LeRobotEnvironment buildLeRobotProcessEnvironment(const QString &executable,
                                                  const LeRobotEnvironment &explicitEnvironment = {},
                                                  const LeRobotHostContext &host = LeRobotHostContext::current());
