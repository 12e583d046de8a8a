#pragma once

#include "common/saved_device.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

using SimulatorCheck = std::function<QCoro::Task<bool>(QString host)>;
using AuthenticatedCheck = std::function<QCoro::Task<bool>(SavedDevice device)>;

// Whether a remembered device is reachable now: as a simulator answering HTTP, or as a
// robot accepting its family's SSH login. Both checks run at once; the first yes wins.
// Never fails. The replacements stand in for the built-in checks when given.
QCoro::Task<bool> probeSavedDevice(SavedDevice device, int sshPort = 22,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(4),
                                   SimulatorCheck simulatorProbe = {}, AuthenticatedCheck authenticatedProbe = {});
