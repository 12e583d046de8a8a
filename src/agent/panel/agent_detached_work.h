#pragma once

#include <qcoro/qcorotask.h>

// Runs started work to its end with nobody waiting on it. Its outcome shows in the state
// it changes (the session's timeline, a controller's notice), so a thrown failure is only
// logged, after `context`.
QCoro::Task<> runDetachedAgentWork(QCoro::Task<> work, const char *context);
