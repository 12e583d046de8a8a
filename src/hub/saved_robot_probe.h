#pragma once

#include "common/saved_device.h"
#include "device_setup/login/device_ssh_session.h"
#include "hub/saved_device_reachability.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

// My Devices' login probe of a saved robot: reachable when it answers as a simulator or
// accepts its family's default login (closed at once). A robot whose SSH server answers
// but refuses that login, or presents a changed host key, is there too: the connect
// asks for a login or shows the key notice. Never fails.
QCoro::Task<SavedDeviceProbeAnswer> probeSavedRobot(SavedDevice device, std::shared_ptr<DeviceSshConnector> connector,
                                                    std::function<QCoro::Task<bool>(QString host)> simulatorProbe = {},
                                                    std::chrono::milliseconds timeout = std::chrono::seconds(4));
