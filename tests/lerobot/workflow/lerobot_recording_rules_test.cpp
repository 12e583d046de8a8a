#include "lerobot/workflow/lerobot_recording_estimate.h"
#include "lerobot/workflow/lerobot_recording_validation.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(LeRobotRecordingRules, FirstFailingRuleSpeaks)
{
    struct Case {
        const char *what;
        LeRobotProfileChanges change;
        std::optional<QString> message;
    };
    const std::vector<Case> cases = {
        {"defaults record", {}, std::nullopt},
        {"blank project and task: only the project",
         {.datasetRepoId = QStringLiteral(" "), .taskDescription = QStringLiteral(" ")},
         QStringLiteral("体验项目尚未设置。请选择一个任务模板恢复本地项目。")},
        {"blank task", {.taskDescription = QStringLiteral("\t")},
         QStringLiteral("任务描述不能为空。请选择模板，或写清楚机械臂需要完成的动作。")},
        {"no episodes", {.numEpisodes = 0}, QStringLiteral("示范条数必须大于 0。首次体验建议采集 10 条。")},
        {"no episode time", {.episodeTimeSeconds = 0}, QStringLiteral("单次示范时长必须大于 0 秒。首次体验建议 60 秒。")},
        {"negative reset", {.resetTimeSeconds = -1}, QStringLiteral("复位时长不能小于 0 秒。无需复位等待时可以填 0。")},
        {"zero reset is fine", {.resetTimeSeconds = 0}, std::nullopt},
        {"no frame rate", {.datasetFps = 0}, QStringLiteral("采集帧率必须大于 0。首次体验建议保持 30 fps。")},
        {"no encoding batch", {.videoEncodingBatchSize = 0},
         QStringLiteral("批量编码 Episode 必须大于 0。首次体验建议保持 1。")},
        {"negative writer processes", {.imageWriterProcesses = -1},
         QStringLiteral("写图进程不能小于 0。首次体验建议保持 0。")},
        {"writer threads matter only without streaming", {.imageWriterThreadsPerCamera = 0}, std::nullopt},
        {"no writer threads without streaming", {.streamingEncoding = false, .imageWriterThreadsPerCamera = 0},
         QStringLiteral("关闭流式编码时，每路写图线程必须大于 0。首次体验建议保持 4。")},
        {"no encoder queue", {.encoderQueueMaxSize = 0},
         QStringLiteral("启用流式编码时，编码队列必须大于 0。首次体验建议保持 30。")},
        {"no encoder threads", {.encoderThreads = 0},
         QStringLiteral("启用流式编码时，编码线程必须大于 0。首次体验建议保持 2。")},
        {"encoder threads matter only with streaming", {.streamingEncoding = false, .encoderThreads = 0}, std::nullopt},
        {"without video no encoder or writer rule applies",
         {.datasetVideo = false,
          .encoderQueueMaxSize = 0,
          .encoderThreads = 0,
          .imageWriterProcesses = -3,
          .imageWriterThreadsPerCamera = 0,
          .videoEncodingBatchSize = 0},
         std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(validateLeRobotRecordingProfile(LeRobotProfile().copyWith(c.change)), c.message) << c.what;
}

TEST(LeRobotRecordingRules, Estimate)
{
    struct Case {
        const char *what;
        LeRobotProfileChanges change;
        std::optional<qint64> episodeCount;
        LeRobotRecordingEstimate estimate;
        qint64 frames, elapsed;
    };
    const std::vector<Case> cases = {
        {"ten first-experience episodes", {}, std::nullopt, {10, 60, 9, 15, 30}, 18000, 735},
        {"one episode has no reset", {.numEpisodes = 1}, std::nullopt, {1, 60, 0, 15, 30}, 1800, 60},
        {"an explicit count of zero", {}, 0, {0, 60, 0, 15, 30}, 0, 0},
        {"the recorded count instead of the plan", {.numEpisodes = 50}, 3, {3, 60, 2, 15, 30}, 5400, 210},
        {"negatives raised to zero",
         {.datasetFps = -30, .numEpisodes = -2, .episodeTimeSeconds = -1, .resetTimeSeconds = -5},
         std::nullopt,
         {0, 0, 0, 0, 0},
         0,
         0},
    };
    for (const Case &c : cases) {
        const LeRobotRecordingEstimate estimate =
            buildLeRobotRecordingEstimate(LeRobotProfile().copyWith(c.change), c.episodeCount);
        EXPECT_EQ(estimate, c.estimate) << c.what;
        EXPECT_EQ(estimate.recordedFrames(), c.frames) << c.what;
        EXPECT_EQ(estimate.estimatedElapsedSeconds(), c.elapsed) << c.what;
    }
    constexpr qint64 huge = std::numeric_limits<qint64>::max() / 2;
    const LeRobotRecordingEstimate absurd{huge, huge, huge, huge, huge};
    EXPECT_EQ(absurd.recordedFrames(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(absurd.estimatedElapsedSeconds(), std::numeric_limits<qint64>::max());
}

} // namespace
