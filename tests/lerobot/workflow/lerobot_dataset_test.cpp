#include "lerobot/workflow/lerobot_dataset_directory_inspection.h"
#include "lerobot/workflow/lerobot_dataset_episode_count.h"
#include "lerobot/workflow/lerobot_dataset_guidance.h"
#include "lerobot/workflow/lerobot_dataset_preview_protocol.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A dataset folder as the recorder leaves it; parts are left out or replaced per case.
struct DatasetFolder {
    std::optional<QByteArray> info = QByteArray(R"({"features": {"action": {}}, "total_episodes": 12})");
    bool tasks = true;
    bool episodes = true;
    bool episodesIsFile = false;

    void createIn(const QString &root) const
    {
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/meta")));
        if (info)
            writeTestFile(root + QStringLiteral("/meta/info.json"), *info);
        if (tasks)
            writeTestFile(root + QStringLiteral("/meta/tasks.parquet"), "PAR1");
        if (episodesIsFile)
            writeTestFile(root + QStringLiteral("/meta/episodes"));
        else if (episodes)
            ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/meta/episodes/chunk-000")));
    }
};

TEST(LeRobotDatasetDirectory, InspectionTable)
{
    using S = LeRobotDatasetDirectoryStatus;
    struct Case {
        const char *what;
        DatasetFolder folder;
        bool requireEpisodes;
        LeRobotDatasetDirectoryInspection expected;
    };
    const std::vector<Case> cases = {
        {"complete", {}, true, {S::ready, 12}},
        {"no episodes folder", {.episodes = false}, true, {S::incomplete, 0}},
        {"a file where the episodes folder belongs", {.episodesIsFile = true}, true, {S::incomplete, 0}},
        {"no tasks", {.tasks = false}, true, {S::incomplete, 0}},
        {"no info", {.info = std::nullopt}, true, {S::incomplete, 0}},
        {"count as text", {.info = QByteArray(R"({"features": {}, "total_episodes": "12"})")}, true, {S::ready, 12}},
        {"count as a fraction", {.info = QByteArray(R"({"features": {}, "total_episodes": 7.9})")}, true, {S::ready, 7}},
        {"no episodes recorded", {.info = QByteArray(R"({"features": {}, "total_episodes": 0})")}, true,
         {S::incomplete, 0}},
        {"no episodes needed", {.info = QByteArray(R"({"features": {}, "total_episodes": 0})")}, false, {S::ready, 0}},
        {"negative count", {.info = QByteArray(R"({"features": {}, "total_episodes": -4})")}, false, {S::ready, 0}},
        {"count text that is no number", {.info = QByteArray(R"({"features": {}, "total_episodes": "many"})")}, false,
         {S::ready, 0}},
        {"count missing", {.info = QByteArray(R"({"features": {}})")}, true, {S::incomplete, 0}},
        {"features not an object", {.info = QByteArray(R"({"features": [], "total_episodes": 12})")}, true,
         {S::incomplete, 0}},
        {"no features", {.info = QByteArray(R"({"total_episodes": 12})")}, false, {S::incomplete, 0}},
        {"undecodable info", {.info = QByteArray(R"({"features": {}, "total_episo)")}, false, {S::incomplete, 0}},
        {"info not an object", {.info = QByteArray("[12]")}, false, {S::incomplete, 0}},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("local/cups"));
        c.folder.createIn(root);
        EXPECT_EQ(inspectLeRobotDatasetDirectory(QStringLiteral("  ") + root + u' ', c.requireEpisodes), c.expected)
            << c.what;
    }

    QTemporaryDir dir;
    EXPECT_EQ(inspectLeRobotDatasetDirectory(QStringLiteral("   ")), LeRobotDatasetDirectoryInspection::kMissing);
    EXPECT_EQ(inspectLeRobotDatasetDirectory(dir.filePath(QStringLiteral("absent"))),
              LeRobotDatasetDirectoryInspection::kMissing);
    writeTestFile(dir.filePath(QStringLiteral("plain")));
    EXPECT_EQ(inspectLeRobotDatasetDirectory(dir.filePath(QStringLiteral("plain"))),
              LeRobotDatasetDirectoryInspection::kMissing);
    // A dataset reached through a link is read like any other.
    DatasetFolder{}.createIn(dir.filePath(QStringLiteral("real")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("real")), dir.filePath(QStringLiteral("linked"))));
    EXPECT_EQ(inspectLeRobotDatasetDirectory(dir.filePath(QStringLiteral("linked"))).totalEpisodes, 12);
}

TEST(LeRobotDatasetEpisodeCount, PatternsInTheirOrder)
{
    const std::vector<std::pair<const char *, std::optional<qint64>>> cases = {
        {"total episode: 7", 7},
        {"TOTAL EPISODES : '8'", 8},
        {"Number of selected episodes: \"5\"", 5},
        {"Loaded dataset\nEpisodes: 4\n", 4},
        {"{'total_episodes': 3, 'fps': 30}", 3},
        {"{\"total_episodes\":11}", 11},
        {"{'TOTAL_EPISODES': 3}", std::nullopt},
        {"Episodes: 4\nTotal episodes: 9", 9},
        {"Number of selected episodes: 2\nEpisodes: 6", 2},
        // Each pattern's first match only; a number too long is passed over for the next pattern.
        {"Total episodes: 99999999999999999999999\nEpisodes: 6", std::nullopt},
        {"Total episodes: 99999999999999999999999\n'total_episodes': 6", 6},
        {"nothing to see", std::nullopt},
    };
    for (const auto &[output, expected] : cases)
        EXPECT_EQ(parseLeRobotDatasetEpisodeCount(QString::fromUtf8(output)), expected) << output;
}

TEST(LeRobotDatasetGuidance, ThresholdsAndCounts)
{
    using L = LeRobotDatasetGuidanceLevel;
    struct Case {
        LeRobotProfileChanges profile;
        L level;
        qint64 current, target;
    };
    const std::vector<Case> cases = {
        {{.recordedEpisodes = 9}, L::flowCheck, 9, 10},
        {{.recordedEpisodes = 10}, L::firstExperience, 10, 50},
        {{.recordedEpisodes = 49}, L::firstExperience, 49, 50},
        {{.recordedEpisodes = 50}, L::recommended, 50, 50},
        {{.datasetReady = true, .recordedEpisodes = 0, .numEpisodes = 20}, L::firstExperience, 20, 50},
        {{.datasetReady = false, .recordedEpisodes = 0, .numEpisodes = 20}, L::flowCheck, 0, 10},
    };
    for (const Case &c : cases) {
        const LeRobotDatasetGuidance guidance = buildLeRobotDatasetGuidance(LeRobotProfile().copyWith(c.profile));
        EXPECT_EQ(guidance.level, c.level) << c.current;
        EXPECT_EQ(guidance.currentEpisodes, c.current);
        EXPECT_EQ(guidance.targetEpisodes, c.target);
    }
    const auto at = [](qint64 n) { return buildLeRobotDatasetGuidance(LeRobotProfile().copyWith({.recordedEpisodes = n})); };
    EXPECT_EQ(at(9).title, QStringLiteral("示范数量只够验证流程"));
    EXPECT_EQ(at(9).message, QStringLiteral("当前 9 条，可以检查采集、训练和运行链路是否正常，但不足以判断策略效果。"
                                            "再采集 1 条即可达到首次体验起点；需要较稳定的任务效果，建议继续到 50 条。"));
    EXPECT_EQ(at(10).title, QStringLiteral("可以开始首次训练"));
    EXPECT_EQ(at(10).message, QStringLiteral("当前 10 条，可以完成第一轮体验。想让策略适应不同位置，建议至少采集 50 "
                                             "条：例如把目标物体放在 5 个位置，每个位置采集 10 条；当前还差 40 条。"));
    EXPECT_TRUE(at(49).message.endsWith(QStringLiteral("当前还差 1 条。")));
    EXPECT_EQ(at(50).title, QStringLiteral("示范数量达到推荐起点"));
    EXPECT_EQ(at(50).message, QStringLiteral("当前 50 条。训练前仍需预览确认：物体始终可见、相机和工作台没有移动、"
                                             "动作完整，失败或碰撞片段已经重新采集。"));
}

TEST(LeRobotDatasetPreviewProtocol, MetadataLines)
{
    const std::vector<std::pair<const char *, std::optional<LeRobotDatasetPreviewMetadata>>> cases = {
        {R"(ORVEXDECK_DATASET_PREVIEW_METADATA={"totalFrames":1800,"fps":30,"cameraKeys":["observation.images.front","observation.images.wrist"],"selectedCamera":"observation.images.front"})",
         LeRobotDatasetPreviewMetadata{1800, 30, {"observation.images.front", "observation.images.wrist"},
                                       "observation.images.front"}},
        {R"([preview] INFO ORVEXDECK_DATASET_PREVIEW_METADATA= {"totalFrames":"90","fps":30.7,"cameraKeys":[" front ",""],"selectedCamera":" front"} )",
         LeRobotDatasetPreviewMetadata{90, 30, {"front"}, "front"}},
        {R"(ORVEXDECK_DATASET_PREVIEW_METADATA={"totalFrames":10,"fps":30,"cameraKeys":["front"],"selectedCamera":"wrist"})",
         std::nullopt},
        {R"(ORVEXDECK_DATASET_PREVIEW_METADATA={"totalFrames":10,"fps":0,"cameraKeys":["front"],"selectedCamera":"front"})",
         std::nullopt},
        {R"(ORVEXDECK_DATASET_PREVIEW_METADATA={"fps":30,"cameraKeys":["front"],"selectedCamera":"front"})", std::nullopt},
        {R"(ORVEXDECK_DATASET_PREVIEW_METADATA={"totalFrames":10,"fps":30,"cameraKeys":"front","selectedCamera":"front"})",
         std::nullopt},
        {R"(ORVEXDECK_DATASET_PREVIEW_METADATA={"totalFrames":10,"fps":30,"cameraKeys":[null],"selectedCamera":null})",
         std::nullopt},
        {R"(ORVEXDECK_DATASET_PREVIEW_METADATA={"totalFrames":10,)", std::nullopt},
        {R"(ORVEXDECK_DATASET_PREVIEW_METADATA=[1,2])", std::nullopt},
        {R"(ORVEXDECK_DATASET_PREVIEW_FRAME={"index":0})", std::nullopt},
    };
    for (const auto &[line, expected] : cases)
        EXPECT_EQ(parseLeRobotDatasetPreviewMetadata(QString::fromUtf8(line)), expected) << line;
}

TEST(LeRobotDatasetPreviewProtocol, FrameAndErrorLines)
{
    using Frame = LeRobotDatasetPreviewFrameState;
    const std::vector<std::pair<const char *, std::optional<Frame>>> frames = {
        {R"(ORVEXDECK_DATASET_PREVIEW_FRAME={"index":12,"state":[1.5,-2,3],"action":[0.25]})",
         Frame{12, {1.5, -2, 3}, {0.25}}},
        {R"(log: ORVEXDECK_DATASET_PREVIEW_FRAME={"index":"3","state":["4.5","x",null,7,true],"action":{"a":1}})",
         Frame{3, {4.5, 7}, {}}},
        {R"(ORVEXDECK_DATASET_PREVIEW_FRAME={"index":2.9,"action":[1]})", Frame{2, {}, {1}}},
        {R"(ORVEXDECK_DATASET_PREVIEW_FRAME={"index":-1,"state":[]})", std::nullopt},
        {R"(ORVEXDECK_DATASET_PREVIEW_FRAME={"state":[]})", std::nullopt},
        {R"(ORVEXDECK_DATASET_PREVIEW_FRAME=not json)", std::nullopt},
    };
    for (const auto &[line, expected] : frames)
        EXPECT_EQ(parseLeRobotDatasetPreviewFrame(QString::fromUtf8(line)), expected) << line;

    const std::vector<std::pair<const char *, std::optional<QString>>> errors = {
        {R"(ORVEXDECK_DATASET_PREVIEW_ERROR={"code":"camera"})", QStringLiteral("camera")},
        {R"(Traceback ... ORVEXDECK_DATASET_PREVIEW_ERROR={"code":" frame "})", QStringLiteral("frame")},
        {R"(ORVEXDECK_DATASET_PREVIEW_ERROR={"code":7})", QStringLiteral("7")},
        {R"(ORVEXDECK_DATASET_PREVIEW_ERROR={"code":"  "})", std::nullopt},
        {R"(ORVEXDECK_DATASET_PREVIEW_ERROR={"code":null})", std::nullopt},
        {R"(ORVEXDECK_DATASET_PREVIEW_ERROR={})", std::nullopt},
        {R"(ORVEXDECK_DATASET_PREVIEW_METADATA={"code":"camera"})", std::nullopt},
    };
    for (const auto &[line, expected] : errors)
        EXPECT_EQ(parseLeRobotDatasetPreviewError(QString::fromUtf8(line)), expected) << line;

    const std::vector<std::pair<const char *, const char *>> messages = {
        {"dataset", "无法读取这条示范，请先重新验证数据。"},
        {"camera", "这条示范没有可预览的相机画面。"},
        {"empty", "这条示范没有保存完整画面。"},
        {"frame", "读取画面时发生错误，请重新验证数据后重试。"},
        {"oom", "无法打开示范预览。"},
    };
    for (const auto &[code, message] : messages)
        EXPECT_EQ(leRobotDatasetPreviewErrorMessage(QString::fromUtf8(code)), QString::fromUtf8(message));
}

} // namespace
