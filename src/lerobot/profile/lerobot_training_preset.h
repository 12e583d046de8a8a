#pragma once

#include "lerobot/profile/lerobot_policy_type.h"

#include <QString>

#include <array>

class LeRobotProfile;

// How long a training run goes. Declaration order is the order presets are offered
// and searched by leRobotTrainingPresetFromProfile.
enum class LeRobotTrainingPreset { quickExperience, standard, thorough, custom };

inline constexpr std::array kLeRobotTrainingPresets{LeRobotTrainingPreset::quickExperience,
                                                    LeRobotTrainingPreset::standard, LeRobotTrainingPreset::thorough,
                                                    LeRobotTrainingPreset::custom};

QString label(LeRobotTrainingPreset preset);
QString description(LeRobotTrainingPreset preset);
qint64 actSteps(LeRobotTrainingPreset preset);
qint64 smolVlaSteps(LeRobotTrainingPreset preset);
// The preset's step count for the policy (0 for custom).
qint64 stepsFor(LeRobotTrainingPreset preset, LeRobotPolicyType policyType);

// The first of quick, standard and thorough whose steps for the profile's policy equal
// its training steps; custom otherwise.
LeRobotTrainingPreset leRobotTrainingPresetFromProfile(const LeRobotProfile &profile);
