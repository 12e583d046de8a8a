#pragma once

#include "lerobot/profile/lerobot_profile_store.h"

#include "common/save_chain.h"

#include <functional>

// The profile as "orvexdeck-lerobot-profile.json" in the application-support folder.
// Every save replaces the file atomically (AtomicJsonFile: ".tmp", fsync, rename over
// the file) so a crash leaves the previous or the new profile, never a torn one.
// Loads still understand the ".bak" copy that a save interrupted between two renames
// may have left: the file first, then ".bak", a lone ".bak" moved back in place.
class FileLeRobotProfileStore : public LeRobotProfileStore {
public:
    static constexpr auto kFileName = "orvexdeck-lerobot-profile.json";
    using FileLocator = std::function<QString()>;

    // locate gives the profile file's path and is asked on every operation; by default
    // the file in the application-support folder. An empty path means there is none.
    explicit FileLeRobotProfileStore(FileLocator locate = {});

    QCoro::Task<LeRobotProfileLoad> load() override;
    QCoro::Task<> save(LeRobotProfile profile) override;

    static QString backupPathFor(const QString &path);

private:
    FileLocator locate_;
    SaveChain saves_;
};
