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

#include <QProcess>

// From the real root, offline, with paired arms bound to boards on pseudo-terminals and a
// ready runtime: the LeRobot series, SO-ARM101, the dashboard's "绑定摄像机": the camera
// step finds two ffmpeg-made cameras with the runtime's finder, the first camera's live
// preview, then the second's, which ends the first preview's process, and the assignment
// confirmed.
namespace {

using namespace root_journey;

void revealNamed(Journey &app, const QString &name)
{
    QQuickItem *item = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (item = app.shown(name)) != nullptr; }, 15000)) << name.toStdString();
    for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
        if (!up->inherits("QQuickFlickable") || !up->property("interactive").toBool())
            continue;
        QQuickItem *content = up->property("contentItem").value<QQuickItem *>();
        const qreal top = item->mapToItem(content, QPointF(0, 0)).y();
        const qreal room = up->height() - item->height() - 24;
        up->setProperty("contentY", std::max<qreal>(0, top - std::max<qreal>(0, room)));
        QCoreApplication::processEvents();
        return;
    }
}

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
    ServoBusSimulator leaderBoard;
    ServoBusSimulator followerBoard;
    ASSERT_FALSE(leaderBoard.port().isEmpty());
    ASSERT_FALSE(followerBoard.port().isEmpty());
    ScriptedUsbSerialListing usb;
    usb.set({ScriptedUsbSerialListing::board(leaderBoard.port(), "LEAD0001"),
             ScriptedUsbSerialListing::board(followerBoard.port(), "FOLL0002")});
    LibSerialDeviceService::bindInstance(usb.api());

    const QString desk = QDir(home.path()).filePath("desk-camera.avi");
    const QString wrist = QDir(home.path()).filePath("wrist-camera.avi");
    ASSERT_TRUE(makePatternVideo(desk, QSize(1280, 720), 60));
    ASSERT_TRUE(makePatternVideo(wrist, QSize(640, 480), 60));
    runtime.setScenario({{"cameras",
                          {{{"id", desk.toStdString()}, {"source", desk.toStdString()}},
                           {{"id", wrist.toStdString()}, {"source", wrist.toStdString()}}}}});

    Journey app;
    ASSERT_TRUE(app.root);
    ASSERT_TRUE(app.startOffline());
    // The pairing and the ports were done in an earlier session.
    awaitTask(FileLeRobotProfileStore().save(LeRobotProfile().copyWith({
        .followerPort = followerBoard.port(),
        .leaderPort = leaderBoard.port(),
        .followerPortIdentity = LeRobotPortIdentity{QStringLiteral("FOLL0002"), 0x1a86, 0x55d3},
        .leaderPortIdentity = LeRobotPortIdentity{QStringLiteral("LEAD0001"), 0x1a86, 0x55d3},
        .devicePairingConfirmed = true,
    })));

    ASSERT_TRUE(app.tap(QStringLiteral("my-devices-add-card")));
    ASSERT_TRUE(app.tap(QStringLiteral("product-series-lerobot-vla")));
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-product-soarm101")));
    QQuickItem *screen = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (screen = app.shown(QStringLiteral("lerobot-experience-screen"))) != nullptr; },
                          15000));
    auto *state = screen->property("experienceState").value<LeRobotExperienceState *>();
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-configuration-dashboard")) != nullptr; },
                          120000))
        << state->content().toStdString();

    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-step-camera")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-camera-step")) != nullptr; }, 15000))
        << state->activeStepId().toStdString();
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-no-cameras")) != nullptr; }, 15000));
    app.shoot(QStringLiteral("journey-lerobot-camera-empty"));

    revealNamed(app, QStringLiteral("lerobot-camera-scan"));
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
    revealNamed(app, QStringLiteral("lerobot-camera-preview-toggle-") + desk);
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-camera-preview-toggle-") + desk));
    ASSERT_TRUE(spinUntil([&] { return previewOf(desk) && previewOf(desk)->framesShown() >= 2; }, 30000));
    const qint64 first = previewOf(desk)->processId();
    ASSERT_GT(first, 0);
    app.shoot(QStringLiteral("journey-lerobot-camera-live"));

    // The second camera's preview closes the first, whose process ends.
    revealNamed(app, QStringLiteral("lerobot-camera-preview-toggle-") + wrist);
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-camera-preview-toggle-") + wrist));
    ASSERT_TRUE(spinUntil([&] { return previewOf(wrist) && previewOf(wrist)->framesShown() >= 2; }, 30000));
    EXPECT_EQ(previewOf(desk), nullptr);
    EXPECT_TRUE(pollUntil([&] { return !listedProcesses().contains(first); }, 10000))
        << "the first preview's process is still listed by ps";

    revealNamed(app, QStringLiteral("lerobot-camera-confirm"));
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-camera-confirm")));
    ASSERT_TRUE(spinUntil([&] { return state->profile().camerasConfigured(); }, 15000));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-detail-continue")) != nullptr; }, 15000));
    app.shoot(QStringLiteral("journey-lerobot-camera-confirmed"));
    LibSerialDeviceService::bindInstance(libSerialPortApi());
}

} // namespace
