#pragma once

#include "lerobot/profile/lerobot_profile.h"

#include <qcoro/qcorotask.h>

class LeRobotExperienceState;

// Whether the project's data should be on this machine: a folder chosen, a "local/" id
// or a recording being continued. A dataset only on the Hub is not looked for locally.
bool leRobotExpectsLocalDataset(const LeRobotProfile &profile);

// Before a task that reads the recorded data (label: "Hub 同步", "训练" …): a verified
// dataset, still complete on this machine when it is expected there; the episode count
// and the replay episode follow what is found. Whether the task may start; the status
// says why not.
bool ensureLeRobotDatasetAvailable(LeRobotExperienceState &state, const QString &label);

// Checks the project's dataset: the local folder when one is expected, then the
// runtime's dataset information for the episode count. With at least one episode the
// profile counts the dataset as ready (and, after a recording, continues it next
// time); the status says what was found. Whether it holds one episode or more.
QCoro::Task<bool> verifyLeRobotDataset(LeRobotExperienceState &state, bool afterRecording);
