#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>

// Whether the robot's HTTP service at host:port says it is a physics simulation
// ("/state" with simulator.backend or simulator.state_source "mujoco"). Never fails:
// every error, time-out or other answer is a no.
QCoro::Task<bool> probeIsSimulator(QString host, int port = 8080,
                                   std::chrono::milliseconds timeout = std::chrono::milliseconds(1500));

// The simulator marker in a "/state" body; false for anything malformed.
bool stateDocumentMarksSimulator(const QByteArray &body);
