#include "lerobot_journey_rig.h"

#include "lerobot/profile/file_lerobot_profile_store.h"

#include "fixtures/camera_sources/ffmpeg_camera_sources.h"
#include "support/await_task.h"

// The whole first experience from the real root, offline, for a new user with a ready
// runtime, two arm boards on pseudo-terminals (both moved by hand) and an ffmpeg-made
// desk camera, in two walks that run side by side: pairing, both ports identified by the
// runtime's finder, the camera found and confirmed, both arms' servo checks and
// calibrations and teleoperation verified, on to the record page; then, from a profile
// as that walk leaves it, one demonstration recorded and verified, a policy trained (a
// real loop over Debian's torch) and run on the follower, ending on
// "SO-ARM101 首次体验已完成".
namespace {

using namespace root_journey;

// The desk camera, and resets that wait for the user.
nlohmann::ordered_json deskScenario(const QString &desk)
{
    return {{"resetWaitSeconds", 60}, {"cameras", {{{"id", desk.toStdString()}, {"source", desk.toStdString()}}}}};
}

struct WalkSteps {
    Journey &app;
    LeRobotExperienceState *state;

    bool shows(const QString &name) const
    {
        return spinUntil([&] { return app.shown(name) != nullptr; }, 15000);
    }
    bool status(const QString &message) const
    {
        return spinUntil([&] { return state->statusMessage() == message; }, 60000);
    }
    std::string log() const { return state->logLines().join('\n').toStdString(); }
};

TEST(LeRobotWorkflowWalk, FromPairingToTheRecordPage)
{
    LeRobotJourneyRig rig({QStringLiteral("--motion")}, {QStringLiteral("--motion")});
    ASSERT_TRUE(rig.ok());
    const LeRobotTestRuntime &runtime = rig.runtime();
    const QString desk = rig.file(QStringLiteral("desk-camera.avi"));
    ASSERT_TRUE(makePatternVideo(desk, QSize(640, 480), 60));
    const nlohmann::ordered_json base = deskScenario(desk);
    runtime.setScenario(base);

    Journey app;
    LeRobotExperienceState *state = openLeRobotExperience(app);
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-configuration-dashboard")) != nullptr; }, 15000))
        << state->content().toStdString();
    const WalkSteps walk{app, state};
    const auto shows = [&](const QString &name) { return walk.shows(name); };
    const auto status = [&](const QString &message) { return walk.status(message); };

    // Pairing.
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-step-product")));
    ASSERT_TRUE(shows(QStringLiteral("lerobot-pairing-step")));
    for (int i = 0; i < 6; ++i) {
        const QString row = QStringLiteral("lerobot-hardware-check-%1").arg(i);
        ASSERT_TRUE(tapShown(app, row));
        ASSERT_TRUE(spinUntil([&] { return app.shown(row) && app.shown(row)->property("isTicked").toBool(); }, 5000));
    }
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-pairing-confirm")));
    ASSERT_TRUE(spinUntil([&] { return state->pairingConfirmed(); }, 15000));

    // Ports: each arm unplugged while the finder waits, the port that went written.
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-detail-continue")));
    ASSERT_TRUE(shows(QStringLiteral("lerobot-ports-step")));
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-ports-refresh")));
    identifyArm(app, state, rig, true, base);
    if (HasFatalFailure())
        return;
    identifyArm(app, state, rig, false, base);
    if (HasFatalFailure())
        return;
    runtime.setScenario(base);
    ASSERT_TRUE(spinUntil([&] { return state->selectedPortsAvailable(); }, 15000));

    // The camera found and confirmed as the desk's.
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-detail-continue")));
    ASSERT_TRUE(shows(QStringLiteral("lerobot-camera-step")));
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-camera-scan")));
    ASSERT_TRUE(status(QStringLiteral("已探测到 1 路相机。请逐路预览并确认用途。"))) << state->statusMessage().toStdString();
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-camera-confirm")));
    ASSERT_TRUE(spinUntil([&] { return state->profile().camerasConfigured(); }, 15000));

    // Both arms' servo checks.
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-detail-continue")));
    ASSERT_TRUE(shows(QStringLiteral("lerobot-motor-step")));
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-command-step-primary")));
    ASSERT_TRUE(status(QStringLiteral("从臂连接正常，已检测到全部 6 个舵机。"))) << state->statusMessage().toStdString();
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-command-step-secondary")));
    ASSERT_TRUE(status(QStringLiteral("主臂连接正常，已检测到全部 6 个舵机。"))) << state->statusMessage().toStdString();

    // Both calibrations, the tool's prompts answered on the step.
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-detail-continue")));
    ASSERT_TRUE(shows(QStringLiteral("lerobot-calibration-step")));
    calibrateBothArms(app, state);
    if (HasFatalFailure())
        return;

    // Teleoperation: the five checks while the follower copies the leader.
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-detail-continue")));
    ASSERT_TRUE(shows(QStringLiteral("lerobot-teleoperation-step")));
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-command-step-primary")));
    ASSERT_TRUE(shows(QStringLiteral("lerobot-safety-dialog")));
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-safety-confirm"), 15000));
    ASSERT_TRUE(spinUntil([&] { return state->task()->runningCommandId() == QLatin1String("teleoperate.start"); }, 30000));
    tickTeleoperationChecks(app, state);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-command-step-prompt")));
    ASSERT_TRUE(status(QStringLiteral("遥操作验证已完成，可以进入数据采集。"))) << state->statusMessage().toStdString();
    ASSERT_TRUE(spinUntil([&] { return state->continueLabel() == QStringLiteral("进入采集"); }, 15000));
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-detail-continue")));
    ASSERT_TRUE(spinUntil([&] { return state->section() == QLatin1String("record"); }, 15000));
    ASSERT_TRUE(shows(QStringLiteral("lerobot-record-page")));
    EXPECT_TRUE(state->profile().teleopVerified());
}

TEST(LeRobotWorkflowWalkToFirstRun, FromTheFirstDemonstrationToTheFirstAutonomousRun)
{
    // Debian's torch trains for real and the device probe asks it.
    LeRobotJourneyRig rig({QStringLiteral("--motion")}, {QStringLiteral("--motion")}, true);
    ASSERT_TRUE(rig.ok());
    const QString desk = rig.file(QStringLiteral("desk-camera.avi"));
    ASSERT_TRUE(makePatternVideo(desk, QSize(640, 480), 60));
    rig.runtime().setScenario(deskScenario(desk));
    // The profile as the walk to the record page leaves it.
    awaitTask(FileLeRobotProfileStore().save(rig.armsReadyProfile().copyWith({
        .cameras = QList<LeRobotCameraConfig>{{QStringLiteral("front"), QStringLiteral("opencv"), desk, 640, 480, 30}},
    })));

    Journey app;
    LeRobotExperienceState *state = openLeRobotExperience(app);
    ASSERT_NE(state, nullptr);
    const WalkSteps walk{app, state};
    const auto shows = [&](const QString &name) { return walk.shows(name); };
    const auto status = [&](const QString &message) { return walk.status(message); };
    const auto log = [&] { return walk.log(); };
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-nav-record")));
    ASSERT_TRUE(shows(QStringLiteral("lerobot-record-page")));

    // One demonstration recorded, the reset confirmed, then finished: saved and verified.
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-record-start")));
    ASSERT_TRUE(shows(QStringLiteral("lerobot-safety-dialog"))) << state->statusMessage().toStdString();
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-safety-confirm"), 15000));
    ASSERT_TRUE(inRecordPhase(state, "recording")) << log();
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-record-episode-done")));
    ASSERT_TRUE(inRecordPhase(state, "resetting"));
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-record-episode-done")));
    ASSERT_TRUE(inRecordPhase(state, "recording"));
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-record-finish")));
    ASSERT_TRUE(status(QStringLiteral("采集已保存并验证，共 1 条示范。可以继续训练。"))) << state->statusMessage().toStdString();
    EXPECT_TRUE(state->profile().datasetReady());

    // Training from the sidebar.
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-nav-train")));
    ASSERT_TRUE(shows(QStringLiteral("lerobot-train-page")));
    ASSERT_TRUE(spinUntil([&] { return state->trainStep()->canTrain(); }, 60000))
        << state->trainStep()->trainingIssue().value_or("").toStdString();
    EXPECT_EQ(state->runtimeGate()->trainingDevice(), "cpu");
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-train-start")));
    ASSERT_TRUE(spinUntil([&] { return state->statusMessage() == "策略训练已完成，已自动选择最后检查点。"; }, 120000)) << log();

    // The policy run on the follower, into its own evaluation dataset.
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-train-to-run")));
    ASSERT_TRUE(shows(QStringLiteral("lerobot-run-page")));
    ASSERT_TRUE(spinUntil([&] { return state->evaluateStep()->canEvaluate(); }, 15000))
        << state->evaluateStep()->evaluationIssue().value_or("").toStdString();
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-run-start")));
    ASSERT_TRUE(shows(QStringLiteral("lerobot-safety-dialog"))) << state->statusMessage().toStdString();
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-safety-confirm"), 15000));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-first-experience-complete")) != nullptr; }, 60000))
        << log();
    EXPECT_EQ(state->evaluationRunCount(), 1);
    EXPECT_EQ(state->profile().recordedEpisodes(), 1) << "the run did not write into the training dataset";
    app.shoot(QStringLiteral("journey-lerobot-workflow-complete"));
}

} // namespace
