#pragma once

#include "lerobot/profile/lerobot_profile.h"
#include "lerobot/workflow/lerobot_dataset_directory_inspection.h"

#include <QString>

#include <optional>

// What recording depends on besides the profile: the Hub login, the arm ports and the
// state of the dataset folder the recorder would write.
struct LeRobotRecordConditions {
    LeRobotProfile profile;
    bool hubAuthenticated = false;
    bool portIdentityIssue = false;
    bool portsAvailable = false;
    LeRobotDatasetDirectoryInspection destination;
};

// Every reason recording cannot start yet, one per line in the order the set-up is
// done; "采集准备已完成。" when there is none.
QString leRobotRecordReadinessMessage(const LeRobotRecordConditions &conditions);
// The recording settings' problem, else the interrupted dataset's; none when both are fine.
std::optional<QString> leRobotRecordIssue(const LeRobotRecordConditions &conditions);
// The interrupted dataset's message, or none.
std::optional<QString> leRobotRecordDestinationIssue(const LeRobotDatasetDirectoryInspection &destination);
// What the repair button does: a new project for a bad destination, else the defaults.
QString leRobotRecordRepairLabel(const LeRobotProfile &profile);
// The readiness above with nothing missing, and no task or check running.
bool leRobotCanRecord(const LeRobotRecordConditions &conditions, bool busy);
// Hub uploads need a login and an owner/name repository id on the Hub (not "local/…").
bool leRobotHubUploadReady(const LeRobotProfile &profile, bool hubAuthenticated);
