#include "lerobot_journey_rig.h"

#include "lerobot/experience/lerobot_camera_preview_process.h"
#include "lerobot/experience/lerobot_episode_preview_process.h"
#include "lerobot/experience/lerobot_experience_state.h"
#include "lerobot/profile/file_lerobot_profile_store.h"

#include "fixtures/camera_sources/ffmpeg_camera_sources.h"
#include "support/await_task.h"

#include <signal.h>

// From the real root, offline, for a user whose arms and camera are set up: the sidebar's
// "采集", the record page with the desk camera live, "开始采集" (the preview let go) behind
// the motion-safety dialog, one demonstration finished, the reset confirmed, "结束并保存",
// the dataset verified, and "下一步：检查数据" on the page; "采集参数" (the record step among
// the configuration's) and back. Upload is
// on, so the Hugging Face login comes first; the dataset page then syncs to the Hub and
// plays the recorded episode back in its preview.
namespace {

using namespace root_journey;

TEST(LeRobotRecordJourney, RecordOneDemonstrationFromTheSidebarAndStopSafely)
{
    LeRobotJourneyRig rig({QStringLiteral("--motion")});
    ASSERT_TRUE(rig.ok());
    const LeRobotTestRuntime &runtime = rig.runtime();
    const QString desk = rig.file(QStringLiteral("desk-camera.avi"));
    ASSERT_TRUE(makePatternVideo(desk, QSize(640, 480), 60));
    runtime.setScenario({{"resetWaitSeconds", 60},
                         {"cameras", {{{"id", desk.toStdString()}, {"source", desk.toStdString()}}}}});
    awaitTask(FileLeRobotProfileStore().save(rig.armsReadyProfile().copyWith({
        .cameras = QList<LeRobotCameraConfig>{{QStringLiteral("front"), QStringLiteral("opencv"), desk, 640, 480, 30}},
        .datasetRepoId = QStringLiteral("owner/so101-demo"),
        .numEpisodes = 3,
        .episodeTimeSeconds = 20,
        .resetTimeSeconds = 10,
        .pushToHub = true,
    })));

    Journey app;
    LeRobotExperienceState *state = openLeRobotExperience(app);
    ASSERT_NE(state, nullptr);

    // The sidebar's "采集": the record page with the desk camera live.
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-nav-record")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-record-page")) != nullptr; }, 15000));
    QQuickItem *preview = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        preview = app.shown(QStringLiteral("record-preview-") + desk);
        auto *process = preview ? preview->property("process").value<LeRobotCameraPreviewProcess *>() : nullptr;
        return process && process->framesShown() >= 2;
    }, 30000));
    // Upload is on: the Hugging Face login first, its token typed into the dialog.
    EXPECT_EQ(state->recordStep()->view()["readiness"], "已开启上传，需要先登录 Hugging Face。");
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-record-hf-login")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-hf-login")) != nullptr; }, 15000));
    const QString token = QStringLiteral("hf_JourneyToken0042");
    app.type(QStringLiteral("lerobot-hf-token-input"), token);
    app.shoot(QStringLiteral("journey-lerobot-hf-login"));
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-hf-login-submit")));
    ASSERT_TRUE(spinUntil([&] { return state->statusMessage() == "Hugging Face 登录成功，可以上传数据集和策略。"; }, 60000))
        << state->statusMessage().toStdString();
    EXPECT_FALSE(state->logLines().join('\n').contains(token));
    const QString tokenFile =
        QDir(state->services().workspacePaths->huggingFaceHome()).filePath(QStringLiteral("token"));
    EXPECT_EQ(QFile::permissions(tokenFile), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(state->recordStep()->view()["readiness"], "采集准备已完成。");
    app.shoot(QStringLiteral("journey-lerobot-record-idle"));

    // "采集参数" opens the record step's settings among the configuration's; "返回采集"
    // brings the page back.
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-record-parameters")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-record-step")) != nullptr; }, 15000));
    EXPECT_EQ(state->backLabel(), "返回采集");
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-detail-back")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-record-side-panel")) != nullptr; }, 15000));

    // "开始采集": the preview goes before the safety question.
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-record-start")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-safety-dialog")) != nullptr; }, 30000))
        << state->statusMessage().toStdString();
    EXPECT_EQ(app.shown(QStringLiteral("record-preview-") + desk), nullptr) << "the recorder needs the camera";
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-safety-confirm"), 15000));
    ASSERT_TRUE(inRecordPhase(state, "recording")) << state->logLines().join('\n').toStdString();
    app.shoot(QStringLiteral("journey-lerobot-record-recording"));
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-record-episode-done")));
    ASSERT_TRUE(inRecordPhase(state, "resetting"));
    app.shoot(QStringLiteral("journey-lerobot-record-resetting"));
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-record-episode-done")));
    ASSERT_TRUE(inRecordPhase(state, "recording"));
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-record-finish")));
    ASSERT_TRUE(spinUntil([&] { return state->statusMessage() == "采集已保存并验证，共 1 条示范。可以继续训练。"; }, 60000))
        << state->statusMessage().toStdString();
    EXPECT_EQ(state->profile().recordedEpisodes(), 1);
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-record-to-dataset")) != nullptr; }, 15000));
    // The preview is back once the recording has ended.
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("record-preview-") + desk) != nullptr; }, 15000));
    app.shoot(QStringLiteral("journey-lerobot-record-saved"));
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-record-to-dataset")));
    ASSERT_TRUE(spinUntil([&] { return state->section() == QLatin1String("dataset"); }, 15000));

    // The dataset page: verified, and synced to the Hub with the login from before.
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-dataset-page")) != nullptr; }, 15000));
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-dataset-sync")));
    ASSERT_TRUE(spinUntil([&] { return state->statusMessage() == "已将 1 条示范同步到 owner/so101-demo。本地副本仍会保留。"; },
                          60000))
        << state->statusMessage().toStdString();
    app.shoot(QStringLiteral("journey-lerobot-dataset-synced"));
    // The project's card counts what was verified; "高级诊断" opens to the runtime's report.
    QQuickItem *verified = app.shown(QStringLiteral("lerobot-dataset-list-detail"));
    ASSERT_NE(verified, nullptr);
    EXPECT_TRUE(verified->property("text").toString().startsWith(QStringLiteral("已验证 · 1 条 · ")))
        << verified->property("text").toString().toStdString();
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-advanced-settings-header")));
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-dataset-runtime-info")));
    ASSERT_TRUE(spinUntil([&] { return state->logLines().contains(QStringLiteral("查看 LeRobot 运行环境 已提交。"))
                                      && !state->task()->active(); }, 60000))
        << state->logLines().join('\n').toStdString();
    EXPECT_FALSE(state->statusIsError()) << state->statusMessage().toStdString();

    // "预览示范 1": the recorded episode plays back with the follower's joints; "关闭" ends it.
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-dataset-preview")));
    QQuickItem *dialog = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (dialog = app.shown(QStringLiteral("lerobot-episode-preview"))) != nullptr; },
                          15000))
        << state->statusMessage().toStdString();
    auto *playback = dialog->property("process").value<LeRobotEpisodePreviewProcess *>();
    ASSERT_NE(playback, nullptr);
    ASSERT_TRUE(spinUntil([&] { return playback->hasFrame() && playback->state().size() == 6; }, 30000))
        << playback->errorMessage().toStdString();
    const qint64 pid = playback->processId();
    app.shoot(QStringLiteral("journey-lerobot-episode-preview"));
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-episode-preview-close")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-episode-preview")) == nullptr; }, 15000));
    EXPECT_TRUE(spinUntil([&] { return ::kill(static_cast<pid_t>(pid), 0) != 0; }, 5000)) << "the program ends with the dialog";
}

} // namespace
