#pragma once

#include "lerobot/profile/lerobot_enum_table.h"

// The policy a training run learns. Declaration order is the order choices are offered.
enum class LeRobotPolicyType { act, smolVla };

inline constexpr std::array kLeRobotPolicyTypes{LeRobotPolicyType::act, LeRobotPolicyType::smolVla};

const LeRobotEnumTable<LeRobotPolicyType, 2> &leRobotEnumTableOf(LeRobotPolicyType);
