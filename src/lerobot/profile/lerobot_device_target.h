#pragma once

#include "lerobot/profile/lerobot_enum_table.h"

// Where training runs. `automatic` is the member named "auto" (a C++ keyword); the
// profile file stores it as "auto".
enum class LeRobotDeviceTarget { automatic, cuda, mps, cpu };

inline constexpr std::array kLeRobotDeviceTargets{LeRobotDeviceTarget::automatic, LeRobotDeviceTarget::cuda,
                                                  LeRobotDeviceTarget::mps, LeRobotDeviceTarget::cpu};

const LeRobotEnumTable<LeRobotDeviceTarget, 4> &leRobotEnumTableOf(LeRobotDeviceTarget);
