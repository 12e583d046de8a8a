#include "lerobot_journey_rig.h"

#include "lerobot/profile/file_lerobot_profile_store.h"

#include "support/await_task.h"

// From the real root, offline, for a user whose demonstrations are verified: the
// sidebar's "训练", the train page, "开始训练" over the runtime's trainer, the policy of
// the last checkpoint selected and "下一步：运行机械臂" on the page.
namespace {

using namespace root_journey;

TEST(LeRobotTrainJourney, TrainAPolicyFromTheSidebar)
{
    LeRobotJourneyRig rig({QStringLiteral("--motion")});
    ASSERT_TRUE(rig.ok());
    awaitTask(FileLeRobotProfileStore().save(rig.armsReadyProfile().copyWith({
        .datasetRepoId = QStringLiteral("owner/so101-demo"),
        .datasetReady = true,
        .recordedEpisodes = 12,
        .trainingSteps = 2000,
        .saveFrequency = 500,
    })));

    Journey app;
    LeRobotExperienceState *state = openLeRobotExperience(app);
    ASSERT_NE(state, nullptr);

    // The sidebar's "训练": the page, once the training device is known, offers the start.
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-nav-train")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-train-page")) != nullptr; }, 15000));
    ASSERT_TRUE(spinUntil([&] { return state->trainStep()->canTrain(); }, 60000))
        << state->trainStep()->trainingIssue().value_or("").toStdString();
    EXPECT_EQ(state->trainStep()->view()["startLabel"], "开始训练");
    app.shoot(QStringLiteral("journey-lerobot-train-idle"));

    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-train-start")));
    ASSERT_TRUE(spinUntil([&] { return state->statusMessage() == "策略训练已完成，已自动选择最后检查点。"; }, 60000))
        << state->logLines().join('\n').toStdString();
    EXPECT_TRUE(state->profile().policyPath().endsWith(QStringLiteral("outputs/train/soarm101/checkpoints/last/pretrained_model")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-train-to-run")) != nullptr; }, 15000));
    app.shoot(QStringLiteral("journey-lerobot-train-completed"));
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-train-to-run")));
    ASSERT_TRUE(spinUntil([&] { return state->section() == QLatin1String("run"); }, 15000));
}

} // namespace
