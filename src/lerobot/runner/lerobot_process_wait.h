#pragma once

#include <QProcess>

#include <qcoro/qcorotask.h>

#include <chrono>

// Resumes once process has exited or failed to start, or when limit has passed; true
// when it ended. Resumes through a queued call, never inside QProcess's own signal.
QCoro::Task<bool> waitForLeRobotProcessEnd(QProcess *process, std::chrono::milliseconds limit);

// Resumes after the pause, on the event loop.
QCoro::Task<> pauseLeRobotTask(std::chrono::milliseconds pause);
