#pragma once

#include "lerobot/profile/lerobot_profile.h"

#include <QVariantMap>

// The dataset step among the workflow's settings: status {title, text, tone} (verified,
// not set, or waiting for verification, with the project, where it is kept and the
// recording plan), fields {datasetRepoId, taskDescription, pushToHub, datasetPrivate}
// and, while the upload is on, the Hub status of the project id.
QVariantMap leRobotDatasetStepView(const LeRobotProfile &profile, bool hubAuthenticated);
