#include "lerobot_journey_rig.h"

#include "lerobot/profile/file_lerobot_profile_store.h"

#include "fixtures/camera_sources/ffmpeg_camera_sources.h"
#include "support/await_task.h"

// From the real root, offline, for a user whose arms, camera and demonstrations are
// ready: the sidebar's "训练", "训练参数" and back, "开始训练", "下一步：运行机械臂", the run
// page's "运行参数" and back, "开始自主运行" behind the motion-safety dialog, and the run
// page saying the first experience is complete.
namespace {

using namespace root_journey;

TEST(LeRobotRunJourney, TrainThenRunThePolicyFromTheSidebar)
{
    LeRobotJourneyRig rig({QStringLiteral("--motion")});
    ASSERT_TRUE(rig.ok());
    const QString desk = rig.file(QStringLiteral("desk-camera.avi"));
    ASSERT_TRUE(makePatternVideo(desk, QSize(640, 480), 30));
    rig.runtime().setScenario({{"cameras", {{{"id", desk.toStdString()}, {"source", desk.toStdString()}}}}});
    awaitTask(FileLeRobotProfileStore().save(rig.armsReadyProfile().copyWith({
        .cameras = QList<LeRobotCameraConfig>{{QStringLiteral("front"), QStringLiteral("opencv"), desk, 640, 480, 30}},
        .datasetRepoId = QStringLiteral("owner/so101-demo"),
        .datasetReady = true,
        .recordedEpisodes = 12,
        .trainingSteps = 1000,
        .saveFrequency = 500,
    })));

    Journey app;
    LeRobotExperienceState *state = openLeRobotExperience(app);
    ASSERT_NE(state, nullptr);
    const auto shows = [&](const char *name) {
        return spinUntil([&] { return app.shown(QString::fromUtf8(name)) != nullptr; }, 15000);
    };

    // "训练参数" opens the train step's settings among the configuration's; "返回训练"
    // brings the page back.
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-nav-train")));
    ASSERT_TRUE(shows("lerobot-train-page"));
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-train-parameters")));
    ASSERT_TRUE(shows("lerobot-train-step"));
    EXPECT_EQ(state->section(), "config");
    EXPECT_EQ(state->backLabel(), "返回训练");
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-detail-back")));
    ASSERT_TRUE(shows("lerobot-train-page"));
    ASSERT_TRUE(spinUntil([&] { return state->trainStep()->canTrain(); }, 60000))
        << state->trainStep()->trainingIssue().value_or("").toStdString();
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-train-start")));
    ASSERT_TRUE(spinUntil([&] { return state->statusMessage() == "策略训练已完成，已自动选择最后检查点。"; }, 60000))
        << state->logLines().join('\n').toStdString();
    ASSERT_TRUE(shows("lerobot-train-to-run"));
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-train-to-run")));

    // The run page: its settings ("返回运行") and back, then the autonomous run behind the
    // question.
    ASSERT_TRUE(shows("lerobot-run-page"));
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-run-parameters")));
    ASSERT_TRUE(shows("lerobot-evaluate-step"));
    EXPECT_EQ(state->backLabel(), "返回运行");
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-detail-back")));
    ASSERT_TRUE(shows("lerobot-run-page"));
    ASSERT_TRUE(spinUntil([&] { return state->evaluateStep()->canEvaluate(); }, 15000))
        << state->evaluateStep()->evaluationIssue().value_or("").toStdString();
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-run-start")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-safety-dialog")) != nullptr; }, 30000))
        << state->statusMessage().toStdString();
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-safety-confirm"), 15000));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-first-experience-complete")) != nullptr; }, 60000))
        << state->logLines().join('\n').toStdString();
    EXPECT_EQ(state->statusMessage(), "自主运行已完成并保存，当前共有 1 次运行记录。可以复位场景后再次体验。");
    EXPECT_EQ(state->evaluationRunCount(), 1);
    app.shoot(QStringLiteral("journey-lerobot-first-experience-complete"));
}

} // namespace
