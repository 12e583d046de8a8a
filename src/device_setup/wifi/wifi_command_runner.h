#pragma once

#include "device_setup/wifi/wifi_network.h"

#include <qcoro/qcorotask.h>

#include <functional>

using WifiCommandRunner = std::function<QCoro::Task<WifiCommandResult>(WifiCommand command)>;

// Runs the tool directly (no shell) with its arguments, writes its standard input and
// closes it. Past the time-out the tool is killed and WifiCommandTimeoutException raised.
QCoro::Task<WifiCommandResult> runWifiCommand(WifiCommand command);
