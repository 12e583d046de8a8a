#pragma once

#include "lerobot/profile/lerobot_profile.h"

#include <qcoro/qcorotask.h>

class LeRobotExperienceState;

// Whether the project's data should be on this machine: a folder chosen, a "local/" id
// or a recording being continued. A dataset only on the Hub is not looked for locally.
bool leRobotExpectsLocalDataset(const LeRobotProfile &profile);

// Checks the project's dataset: the local folder when one is expected, then the
// runtime's dataset information for the episode count. With at least one episode the
// profile counts the dataset as ready (and, after a recording, continues it next
// time); the status says what was found. Whether it holds one episode or more.
QCoro::Task<bool> verifyLeRobotDataset(LeRobotExperienceState &state, bool afterRecording);
