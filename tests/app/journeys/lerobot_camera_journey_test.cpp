#include "lerobot_journey_rig.h"

#include "lerobot/experience/lerobot_camera_preview_process.h"
#include "lerobot/profile/file_lerobot_profile_store.h"

#include "fixtures/camera_sources/ffmpeg_camera_sources.h"
#include "support/await_task.h"

#include <QProcess>

// From the real root, offline, with paired arms bound to boards on pseudo-terminals and a
// ready runtime: the LeRobot series, SO-ARM101, the dashboard's "绑定摄像机": the camera
// step finds two ffmpeg-made cameras with the runtime's finder, the first camera's live
// preview, then the second's, which ends the first preview's process, and the assignment
// confirmed.
namespace {

using namespace root_journey;

// The process ids `ps` lists.
QList<qint64> listedProcesses()
{
    QProcess ps;
    ps.start(QStringLiteral("ps"), {QStringLiteral("-axo"), QStringLiteral("pid=")});
    ps.waitForFinished(10000);
    QList<qint64> pids;
    for (const QByteArray &line : ps.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            pids.append(line.trimmed().toLongLong());
    return pids;
}

TEST(LeRobotCameraStepFromRoot, ScanPreviewOneCameraThenTheOtherAndConfirm)
{
    LeRobotJourneyRig rig;
    ASSERT_TRUE(rig.ok());
    const LeRobotTestRuntime &runtime = rig.runtime();
    const QString desk = rig.file(QStringLiteral("desk-camera.avi"));
    const QString wrist = rig.file(QStringLiteral("wrist-camera.avi"));
    ASSERT_TRUE(makePatternVideo(desk, QSize(1280, 720), 60));
    ASSERT_TRUE(makePatternVideo(wrist, QSize(640, 480), 60));
    runtime.setScenario({{"cameras",
                          {{{"id", desk.toStdString()}, {"source", desk.toStdString()}},
                           {{"id", wrist.toStdString()}, {"source", wrist.toStdString()}}}}});

    // The pairing and the ports were done in an earlier session.
    awaitTask(FileLeRobotProfileStore().save(rig.armsBoundProfile()));

    Journey app;
    LeRobotExperienceState *state = openLeRobotExperience(app);
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-configuration-dashboard")) != nullptr; },
                          120000))
        << state->content().toStdString();

    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-step-camera")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-camera-step")) != nullptr; }, 15000))
        << state->activeStepId().toStdString();
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-no-cameras")) != nullptr; }, 15000));
    app.shoot(QStringLiteral("journey-lerobot-camera-empty"));

    ASSERT_TRUE(app.reveal(QStringLiteral("lerobot-camera-scan")));
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-camera-scan")));
    ASSERT_TRUE(spinUntil([&] { return state->statusMessage() == "已探测到 2 路相机。请逐路预览并确认用途。"; }, 60000))
        << state->statusMessage().toStdString();
    EXPECT_EQ(state->profile().cameras().value(0).indexOrPath, desk);
    EXPECT_EQ(state->profile().cameras().value(1).indexOrPath, wrist);

    // The first camera live.
    const auto previewOf = [&](const QString &id) -> LeRobotCameraPreviewProcess * {
        QQuickItem *view = app.shown(QStringLiteral("lerobot-camera-preview-") + id);
        return view ? view->property("process").value<LeRobotCameraPreviewProcess *>() : nullptr;
    };
    ASSERT_TRUE(app.reveal(QStringLiteral("lerobot-camera-preview-toggle-") + desk));
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-camera-preview-toggle-") + desk));
    ASSERT_TRUE(spinUntil([&] { return previewOf(desk) && previewOf(desk)->framesShown() >= 2; }, 30000));
    const qint64 first = previewOf(desk)->processId();
    ASSERT_GT(first, 0);
    app.shoot(QStringLiteral("journey-lerobot-camera-live"));

    // The second camera's preview closes the first, whose process ends.
    ASSERT_TRUE(app.reveal(QStringLiteral("lerobot-camera-preview-toggle-") + wrist));
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-camera-preview-toggle-") + wrist));
    ASSERT_TRUE(spinUntil([&] { return previewOf(wrist) && previewOf(wrist)->framesShown() >= 2; }, 30000));
    EXPECT_EQ(previewOf(desk), nullptr);
    EXPECT_TRUE(pollUntil([&] { return !listedProcesses().contains(first); }, 10000))
        << "the first preview's process is still listed by ps";

    ASSERT_TRUE(app.reveal(QStringLiteral("lerobot-camera-confirm")));
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-camera-confirm")));
    ASSERT_TRUE(spinUntil([&] { return state->profile().camerasConfigured(); }, 15000));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-detail-continue")) != nullptr; }, 15000));
    app.shoot(QStringLiteral("journey-lerobot-camera-confirmed"));
}

} // namespace
