#pragma once

#include "lerobot/profile/lerobot_profile.h"

#include <QStringList>
#include <qcoro/qcorotask.h>

// What a load found: the profile to resume from, and the files that existed but could
// not be read, now kept aside under "<name>.unreadable-<time>" so that no save
// overwrites them. The screen tells the user about those once.
struct LeRobotProfileLoad {
    LeRobotProfile profile;
    QStringList setAsidePaths;
};

// Keeps the one LeRobot workflow profile between runs.
class LeRobotProfileStore {
public:
    virtual ~LeRobotProfileStore() = default;
    // Waits for the saves issued before it, then reads the stored profile; the default
    // profile when there is none. Fails with LeRobotProfileStoreException only when
    // there is no place to keep the profile.
    virtual QCoro::Task<LeRobotProfileLoad> load() = 0;
    // Writes the profile as it is now, after every earlier save; fails with
    // LeRobotProfileStoreException when this write failed (later saves still run).
    virtual QCoro::Task<> save(LeRobotProfile profile) = 0;
};
