#include "lerobot_journey_rig.h"

#include "lerobot/experience/lerobot_experience_state.h"
#include "lerobot/profile/file_lerobot_profile_store.h"

#include "fixtures/camera_sources/ffmpeg_camera_sources.h"
#include "support/await_task.h"

// From the real root, offline, for a user whose pairing, ports and cameras are done: the
// dashboard's "机械臂检查" card, both arms' servo checks on two servo-bus simulators,
// "下一步：校准验证" with each arm's calibration behind its safety dialog (the runtime's
// prompts answered with the step's button while the arms are swept), "下一步：遥操作验证"
// with the desk camera checked and the motion-safety dialog, the five checks ticked while the follower copies the
// leader, the confirmation that ends the run verified, and "进入采集".
namespace {

using namespace root_journey;

TEST(LeRobotArmSetupJourney, MotorsCalibrationAndTeleoperationFromTheDashboardToRecording)
{
    // Both arms are moved by hand while they calibrate; the follower then copies the leader.
    LeRobotJourneyRig rig({QStringLiteral("--motion")}, {QStringLiteral("--motion")});
    ASSERT_TRUE(rig.ok());
    const LeRobotTestRuntime &runtime = rig.runtime();
    // The desk camera the camera step found and assigned: an ffmpeg-made video the
    // runtime's finder opens.
    const QString desk = rig.file(QStringLiteral("desk-camera.avi"));
    ASSERT_TRUE(makePatternVideo(desk, QSize(640, 480), 1));
    runtime.setScenario({{"cameras", {{{"id", desk.toStdString()}, {"source", desk.toStdString()}}}}});
    awaitTask(FileLeRobotProfileStore().save(rig.armsBoundProfile().copyWith({
        .cameras = QList<LeRobotCameraConfig>{{QStringLiteral("front"), QStringLiteral("opencv"), desk, 640, 480, 30}},
        .camerasConfigured = true,
    })));

    Journey app;
    LeRobotExperienceState *state = openLeRobotExperience(app);
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-configuration-dashboard")) != nullptr; },
                          120000))
        << state->content().toStdString();

    const auto status = [&](const QString &message) {
        return spinUntil([&] { return state->statusMessage() == message; }, 60000);
    };

    // 机械臂检查: the follower, then the leader.
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-step-motors")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-motor-step")) != nullptr; }, 15000));
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-command-step-primary")));
    ASSERT_TRUE(status(QStringLiteral("从臂连接正常，已检测到全部 6 个舵机。"))) << state->statusMessage().toStdString();
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-command-step-secondary")));
    ASSERT_TRUE(status(QStringLiteral("主臂连接正常，已检测到全部 6 个舵机。"))) << state->statusMessage().toStdString();
    app.shoot(QStringLiteral("journey-lerobot-motors"));

    // 校准验证: each arm behind its safety dialog, the tool's prompts answered on the step.
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-detail-continue")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-calibration-step")) != nullptr; }, 15000));
    calibrateBothArms(app, state);
    if (HasFatalFailure())
        return;
    app.shoot(QStringLiteral("journey-lerobot-calibration"));

    // 遥操作验证: the motion-safety dialog, the five checks while the follower follows.
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-detail-continue")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-teleoperation-step")) != nullptr; }, 15000));
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-command-step-primary")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-safety-dialog")) != nullptr; }, 15000));
    app.shoot(QStringLiteral("journey-lerobot-safety-dialog"));
    // Neither a tap beside the dialog nor Escape dismisses it: only its two buttons do.
    QTest::qWait(400);
    QTest::mouseClick(&app.window, Qt::LeftButton, {}, QPoint(8, app.window.height() - 8));
    QTest::keyClick(&app.window, Qt::Key_Escape);
    QTest::qWait(400);
    ASSERT_NE(app.shown(QStringLiteral("lerobot-safety-dialog")), nullptr);
    EXPECT_FALSE(state->taskActive());
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-safety-confirm"), 15000));
    ASSERT_TRUE(spinUntil([&] { return state->task()->runningCommandId() == QLatin1String("teleoperate.start"); }, 30000));
    tickTeleoperationChecks(app, state);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(state->statusMessage(), "全部联动检查已完成，可以结束遥操作验证。");
    app.shoot(QStringLiteral("journey-lerobot-teleop"));
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-command-step-prompt")));
    ASSERT_TRUE(status(QStringLiteral("遥操作验证已完成，可以进入数据采集。"))) << state->statusMessage().toStdString();
    EXPECT_TRUE(state->profile().teleopVerified());

    // "进入采集" leaves the configuration for the record section.
    ASSERT_TRUE(spinUntil([&] { return state->continueLabel() == QStringLiteral("进入采集"); }, 15000))
        << state->continueLabel().toStdString();
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-detail-continue")));
    ASSERT_TRUE(spinUntil([&] { return state->section() == QLatin1String("record"); }, 15000));
}

} // namespace
