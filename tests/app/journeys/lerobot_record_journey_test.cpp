#include "support/root_journey.h"

#include "device_tools/serial/lib_serial_device_service.h"
#include "lerobot/experience/lerobot_camera_preview_process.h"
#include "lerobot/experience/lerobot_experience_state.h"
#include "lerobot/profile/file_lerobot_profile_store.h"

#include "fixtures/camera_sources/ffmpeg_camera_sources.h"
#include "fixtures/lerobot_runtime/lerobot_test_runtime.h"
#include "fixtures/serial_pty/termios_serial_port_api.h"
#include "support/await_task.h"
#include "support/scoped_environment.h"

// From the real root, offline, for a user whose arms and camera are set up: the sidebar's
// "采集", the record page with the desk camera live, "开始采集" (the preview let go) behind
// the motion-safety dialog, one demonstration finished, the reset confirmed, "结束并保存",
// the dataset verified, and "下一步：检查数据" on the page; "采集参数" and back.
namespace {

using namespace root_journey;

TEST(LeRobotRecordJourney, RecordOneDemonstrationFromTheSidebarAndStopSafely)
{
    FreshProfile fresh;
    ASSERT_TRUE(fresh.isValid());
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    LeRobotTestRuntime runtime(QDir(home.path()).filePath("runtime"));
    ASSERT_TRUE(runtime.ok());
    QDir().mkpath(QDir(home.path()).filePath("bundle"));
    ScopedEnvironment environment;
    environment.set("ORVEXDECK_HOME", QFile::encodeName(QDir(home.path()).filePath("home")));
    environment.set("ORVEXDECK_LEROBOT_RUNTIME", QFile::encodeName(runtime.root()));
    environment.set("ORVEXDECK_RUNTIME_BUNDLE", QFile::encodeName(QDir(home.path()).filePath("bundle")));
    ServoBusSimulator leaderBoard({QStringLiteral("--motion")});
    ServoBusSimulator followerBoard;
    ASSERT_FALSE(leaderBoard.port().isEmpty());
    ASSERT_FALSE(followerBoard.port().isEmpty());
    ScriptedUsbSerialListing usb;
    usb.set({ScriptedUsbSerialListing::board(leaderBoard.port(), "LEAD0001"),
             ScriptedUsbSerialListing::board(followerBoard.port(), "FOLL0002")});
    LibSerialDeviceService::bindInstance(usb.api());
    const QString desk = QDir(home.path()).filePath("desk-camera.avi");
    ASSERT_TRUE(makePatternVideo(desk, QSize(640, 480), 60));
    runtime.setScenario({{"resetWaitSeconds", 60},
                         {"cameras", {{{"id", desk.toStdString()}, {"source", desk.toStdString()}}}}});
    awaitTask(FileLeRobotProfileStore().save(LeRobotProfile().copyWith({
        .followerPort = followerBoard.port(),
        .leaderPort = leaderBoard.port(),
        .followerPortIdentity = LeRobotPortIdentity{QStringLiteral("FOLL0002"), 0x1a86, 0x55d3},
        .leaderPortIdentity = LeRobotPortIdentity{QStringLiteral("LEAD0001"), 0x1a86, 0x55d3},
        .cameras = QList<LeRobotCameraConfig>{{QStringLiteral("front"), QStringLiteral("opencv"), desk, 640, 480, 30}},
        .devicePairingConfirmed = true,
        .camerasConfigured = true,
        .followerMotorsConfigured = true,
        .leaderMotorsConfigured = true,
        .followerCalibrated = true,
        .leaderCalibrated = true,
        .teleopVerified = true,
        .numEpisodes = 3,
        .episodeTimeSeconds = 20,
        .resetTimeSeconds = 10,
    })));

    Journey app;
    ASSERT_TRUE(app.root);
    ASSERT_TRUE(app.startOffline());
    ASSERT_TRUE(app.tap(QStringLiteral("my-devices-add-card")));
    ASSERT_TRUE(app.tap(QStringLiteral("product-series-lerobot-vla")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-product-selection")) != nullptr; }, 15000));
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-product-soarm101")));
    QQuickItem *screen = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (screen = app.shown(QStringLiteral("lerobot-experience-screen"))) != nullptr; },
                          15000));
    auto *state = screen->property("experienceState").value<LeRobotExperienceState *>();
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(spinUntil([&] { return state->profileLoaded() && state->runtimeChecked() && state->portsListed(); },
                          120000));
    const auto tapShown = [&](const QString &name) { return app.reveal(name) && app.tap(name, 30000); };
    const auto phase = [&](const char *name) {
        return spinUntil([&] {
            const QVariantMap view = state->recordStep()->view();
            return view["phase"] == QLatin1String(name) && view["episodeControls"].toBool();
        }, 30000);
    };

    // The sidebar's "采集": the record page with the desk camera live.
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-nav-record")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-record-page")) != nullptr; }, 15000));
    QQuickItem *preview = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        preview = app.shown(QStringLiteral("record-preview-") + desk);
        auto *process = preview ? preview->property("process").value<LeRobotCameraPreviewProcess *>() : nullptr;
        return process && process->framesShown() >= 2;
    }, 30000));
    EXPECT_EQ(state->recordStep()->view()["readiness"], "采集准备已完成。");
    app.shoot(QStringLiteral("journey-lerobot-record-idle"));

    // "采集参数" swaps in the settings; "返回采集" brings the page back.
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-record-parameters")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-record-step")) != nullptr; }, 15000));
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-record-parameters-back")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-record-side-panel")) != nullptr; }, 15000));

    // "开始采集": the preview goes before the safety question.
    ASSERT_TRUE(tapShown(QStringLiteral("lerobot-record-start")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-safety-dialog")) != nullptr; }, 30000))
        << state->statusMessage().toStdString();
    EXPECT_EQ(app.shown(QStringLiteral("record-preview-") + desk), nullptr) << "the recorder needs the camera";
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-safety-confirm"), 15000));
    ASSERT_TRUE(phase("recording")) << state->logLines().join('\n').toStdString();
    app.shoot(QStringLiteral("journey-lerobot-record-recording"));
    ASSERT_TRUE(tapShown(QStringLiteral("lerobot-record-episode-done")));
    ASSERT_TRUE(phase("resetting"));
    app.shoot(QStringLiteral("journey-lerobot-record-resetting"));
    ASSERT_TRUE(tapShown(QStringLiteral("lerobot-record-episode-done")));
    ASSERT_TRUE(phase("recording"));
    ASSERT_TRUE(tapShown(QStringLiteral("lerobot-record-finish")));
    ASSERT_TRUE(spinUntil([&] { return state->statusMessage() == "采集已保存并验证，共 1 条示范。可以继续训练。"; }, 60000))
        << state->statusMessage().toStdString();
    EXPECT_EQ(state->profile().recordedEpisodes(), 1);
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-record-to-dataset")) != nullptr; }, 15000));
    // The preview is back once the recording has ended.
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("record-preview-") + desk) != nullptr; }, 15000));
    app.shoot(QStringLiteral("journey-lerobot-record-saved"));
    ASSERT_TRUE(tapShown(QStringLiteral("lerobot-record-to-dataset")));
    ASSERT_TRUE(spinUntil([&] { return state->section() == QLatin1String("dataset"); }, 15000));
    LibSerialDeviceService::bindInstance(libSerialPortApi());
}

} // namespace
