/*
 * Sorts a dataset folder into missing, incomplete or ready with a few existence checks and one
 * small JSON read. The folder comes first, then the three expected entries under meta, then the
 * content of info.json, so each step can rely on the one before. Episode files are not opened; the
 * count is the one info.json declares.
 */
#include "lerobot/workflow/lerobot_dataset_directory_inspection.h"

#include "lerobot/workflow/lerobot_json_file.h"
#include "lerobot/profile/lerobot_json_values.h"
#include "lerobot/paths/lerobot_workspace_paths.h"

#include <algorithm>

const LeRobotDatasetDirectoryInspection LeRobotDatasetDirectoryInspection::kMissing{
    LeRobotDatasetDirectoryStatus::missing, 0};
const LeRobotDatasetDirectoryInspection LeRobotDatasetDirectoryInspection::kIncomplete{
    LeRobotDatasetDirectoryStatus::incomplete, 0};

namespace {

// The episode count info.json declares: a number truncated, a text parsed (0 when it
// is none), anything else 0.
qint64 declaredEpisodes(const nlohmann::ordered_json &info)
{
    const auto found = info.find("total_episodes");
    if (found == info.end())
        return 0;
    if (found->is_string())
        return LeRobotJsonValues::parseWholeNumber(QString::fromStdString(found->get<std::string>())).value_or(0);
    return LeRobotJsonValues::truncatedNumber(*found).value_or(0);
}

} // namespace

LeRobotDatasetDirectoryInspection inspectLeRobotDatasetDirectory(const QString &folder, bool requireEpisodes)
{
    const QString root = folder.trimmed();
    if (root.isEmpty() || !leRobotFolderExists(root))
        return LeRobotDatasetDirectoryInspection::kMissing;
    const QString meta = QStringLiteral("meta");
    const QString infoPath = joinLeRobotNativePath(root, {meta, QStringLiteral("info.json")});
    // Checked before the read, so a folder lacking one of these entries is incomplete without
    // parsing anything.
    if (!leRobotFileExists(infoPath) ||
        !leRobotFileExists(joinLeRobotNativePath(root, {meta, QStringLiteral("tasks.parquet")})) ||
        !leRobotFolderExists(joinLeRobotNativePath(root, {meta, QStringLiteral("episodes")})))
        return LeRobotDatasetDirectoryInspection::kIncomplete;

    const auto info = readLeRobotJsonFile(infoPath);
    // The order matters: the value must be present and an object before its members are looked up.
    if (!info || !info->is_object() || !info->contains("features") || !info->at("features").is_object())
        return LeRobotDatasetDirectoryInspection::kIncomplete; // invalid dataset metadata
    const qint64 episodes = declaredEpisodes(*info);
    // A missing or unreadable count arrives here as 0, so it also makes the dataset incomplete
    // when episodes are required.
    if (requireEpisodes && episodes < 1)
        return LeRobotDatasetDirectoryInspection::kIncomplete;
    // Reached with a count below 1 only when episodes are not required; a declared -3 is then
    // reported as 0.
    return {LeRobotDatasetDirectoryStatus::ready, std::max<qint64>(episodes, 0)};
}
