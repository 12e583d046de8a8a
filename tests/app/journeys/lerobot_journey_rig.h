#pragma once

#include "device_tools/serial/lib_serial_device_service.h"

#include "lerobot/experience/lerobot_experience_state.h"
#include "lerobot/profile/lerobot_profile.h"

#include "fixtures/lerobot_runtime/lerobot_test_runtime.h"
#include "fixtures/serial_pty/termios_serial_port_api.h"
#include "support/await_task.h"
#include "support/root_journey.h"
#include "support/scoped_environment.h"

#include <QDir>
#include <QTemporaryDir>

// What a LeRobot journey starts from: a fresh user, a generated runtime the application
// finds through its environment, and two arm boards (servo-bus simulators on
// pseudo-terminals) listed as USB boards with their serial numbers. The serial service
// goes back to the system's when the rig ends.
class LeRobotJourneyRig {
public:
    // realTorch: the runtime has Debian's python3-torch instead of the fake torch.
    LeRobotJourneyRig(const QStringList &leaderFaults = {}, const QStringList &followerFaults = {}, bool realTorch = false)
        : runtime_(QDir(home_.path()).filePath(QStringLiteral("runtime")), realTorch), leader_(leaderFaults),
          follower_(followerFaults)
    {
        QDir().mkpath(QDir(home_.path()).filePath(QStringLiteral("bundle")));
        environment_.set("ORVEXDECK_HOME", QFile::encodeName(QDir(home_.path()).filePath(QStringLiteral("home"))));
        environment_.set("ORVEXDECK_LEROBOT_RUNTIME", QFile::encodeName(runtime_.root()));
        environment_.set("ORVEXDECK_RUNTIME_BUNDLE", QFile::encodeName(QDir(home_.path()).filePath(QStringLiteral("bundle"))));
        plugIn(true, true);
        LibSerialDeviceService::bindInstance(usb_.api());
    }
    ~LeRobotJourneyRig() { LibSerialDeviceService::bindInstance(libSerialPortApi()); }

    bool ok() const
    {
        return fresh_.isValid() && home_.isValid() && runtime_.ok() && !leader_.port().isEmpty()
            && !follower_.port().isEmpty();
    }
    QString file(const QString &name) const { return QDir(home_.path()).filePath(name); }
    const LeRobotTestRuntime &runtime() const { return runtime_; }
    QString leaderPort() const { return leader_.port(); }
    QString followerPort() const { return follower_.port(); }
    // Which arm boards are plugged in (listed as USB boards) from now on.
    void plugIn(bool leader, bool follower)
    {
        QList<ScriptedUsbSerialPort> boards;
        if (leader)
            boards.append(ScriptedUsbSerialListing::board(leader_.port(), "LEAD0001"));
        if (follower)
            boards.append(ScriptedUsbSerialListing::board(follower_.port(), "FOLL0002"));
        usb_.set(boards);
    }
    // Both arms paired and bound to the rig's boards, as an earlier session left them.
    LeRobotProfile armsBoundProfile() const
    {
        return LeRobotProfile().copyWith({
            .followerPort = followerPort(),
            .leaderPort = leaderPort(),
            .followerPortIdentity = LeRobotPortIdentity{QStringLiteral("FOLL0002"), 0x1a86, 0x55d3},
            .leaderPortIdentity = LeRobotPortIdentity{QStringLiteral("LEAD0001"), 0x1a86, 0x55d3},
            .devicePairingConfirmed = true,
        });
    }
    // Both arms bound, checked, calibrated and verified.
    LeRobotProfile armsReadyProfile() const
    {
        return armsBoundProfile().copyWith({
            .camerasConfigured = true,
            .followerMotorsConfigured = true,
            .leaderMotorsConfigured = true,
            .followerCalibrated = true,
            .leaderCalibrated = true,
            .teleopVerified = true,
        });
    }

private:
    root_journey::FreshProfile fresh_;
    QTemporaryDir home_;
    LeRobotTestRuntime runtime_;
    ScopedEnvironment environment_;
    ServoBusSimulator leader_;
    ServoBusSimulator follower_;
    ScriptedUsbSerialListing usb_;
};

// From the root: "添加设备", the LeRobot series, SO-ARM101, and the screen's start-up
// (profile, runtime, ports) finished; the screen's state, or null.
inline LeRobotExperienceState *openLeRobotExperience(root_journey::Journey &app)
{
    if (!app.root || !app.startOffline() || !app.tap(QStringLiteral("my-devices-add-card"))
        || !app.tap(QStringLiteral("product-series-lerobot-vla")))
        return nullptr;
    if (!spinUntil([&] { return app.shown(QStringLiteral("lerobot-product-selection")) != nullptr; }, 15000)
        || !app.tap(QStringLiteral("lerobot-product-soarm101")))
        return nullptr;
    QQuickItem *screen = nullptr;
    if (!spinUntil([&] { return (screen = app.shown(QStringLiteral("lerobot-experience-screen"))) != nullptr; }, 15000))
        return nullptr;
    auto *state = screen->property("experienceState").value<LeRobotExperienceState *>();
    if (!state
        || !spinUntil([&] { return state->profileLoaded() && state->runtimeChecked() && state->portsListed(); }, 120000))
        return nullptr;
    return state;
}

// Scrolls the item into the window and taps it once it is enabled, as long as a
// task's buttons may take to come back.
inline bool tapShown(root_journey::Journey &app, const QString &name)
{
    return app.reveal(name) && app.tap(name, 30000);
}

// Whether the recorder reaches that phase ("recording", "resetting") with the episode
// controls offered.
inline bool inRecordPhase(LeRobotExperienceState *state, const char *name)
{
    return spinUntil([&] {
        const QVariantMap view = state->recordStep()->view();
        return view["phase"] == QLatin1String(name) && view["episodeControls"].toBool();
    }, 30000);
}

// Identifies one arm on the ports step as a person does: the finder asks to unplug it,
// the board goes, "已拔下，继续" with the runtime finding that arm's port (the scenario
// plus foundPort), the port written; then the board is plugged back in and the list
// refreshed.
inline void identifyArm(root_journey::Journey &app, LeRobotExperienceState *state, LeRobotJourneyRig &rig,
                        bool isLeader, nlohmann::ordered_json scenario)
{
    const QString port = isLeader ? rig.leaderPort() : rig.followerPort();
    ASSERT_TRUE(tapShown(app, isLeader ? QStringLiteral("lerobot-identify-leader")
                                       : QStringLiteral("lerobot-identify-follower")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-port-prompt-continue")) != nullptr; }, 30000))
        << state->logLines().join('\n').toStdString();
    rig.plugIn(!isLeader, isLeader);
    scenario["foundPort"] = port.toStdString();
    rig.runtime().setScenario(scenario);
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-port-prompt-continue")));
    const QString written =
        (isLeader ? QStringLiteral("已写入主臂串口：%1。") : QStringLiteral("已写入从臂串口：%1。")).arg(port);
    ASSERT_TRUE(spinUntil([&] { return state->statusMessage() == written; }, 60000))
        << state->statusMessage().toStdString();
    // The step's own listing after the finder (the arm still unplugged) ends before the
    // arm is plugged back in: the serial service hands a listing in flight to every caller.
    awaitTask(state->loadPorts());
    rig.plugIn(true, true);
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-ports-refresh")));
}

// Calibrates the follower, then the leader, on the calibration step: the arm's button,
// the safety dialog confirmed, the tool's two prompts (the middle pose, then the sweep
// through the range) answered with the step's button, until the status says that arm's
// calibration is done.
inline void calibrateBothArms(root_journey::Journey &app, LeRobotExperienceState *state)
{
    const auto promptOf = [&](LeRobotPromptKind kind) {
        return spinUntil([&] {
            const auto &hint = state->task()->promptHint();
            return hint && hint->kind == kind && app.shown(QStringLiteral("lerobot-command-step-prompt"));
        }, 30000);
    };
    const QList<std::pair<QString, QString>> arms{
        {QStringLiteral("lerobot-command-step-primary"), QStringLiteral("从臂校准已保存，并验证了全部 6 个关节。")},
        {QStringLiteral("lerobot-command-step-secondary"), QStringLiteral("主臂校准已保存，并验证了全部 6 个关节。")},
    };
    for (const auto &[button, done] : arms) {
        ASSERT_TRUE(tapShown(app, button));
        ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-safety-dialog")) != nullptr; }, 15000));
        ASSERT_TRUE(app.tap(QStringLiteral("lerobot-calibration-safety-confirm"), 15000));
        ASSERT_TRUE(promptOf(LeRobotPromptKind::calibrationNeutral)) << state->logLines().join('\n').toStdString();
        ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-command-step-prompt")));
        ASSERT_TRUE(promptOf(LeRobotPromptKind::calibrationRange));
        ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-command-step-prompt")));
        ASSERT_TRUE(spinUntil([&] { return state->statusMessage() == done; }, 60000))
            << state->statusMessage().toStdString();
    }
}

// Ticks the five teleoperation checks, each once the running teleoperation offers it.
inline void tickTeleoperationChecks(root_journey::Journey &app, LeRobotExperienceState *state)
{
    for (int i = 0; i < 5; ++i) {
        const QString check = QStringLiteral("lerobot-teleoperation-check-%1").arg(i);
        ASSERT_TRUE(spinUntil([&] { return app.shown(check) && app.shown(check)->property("active").toBool(); }, 30000));
        ASSERT_TRUE(tapShown(app, check));
        ASSERT_TRUE(spinUntil([&] { return int(state->teleopChecks().size()) == i + 1; }, 5000)) << check.toStdString();
    }
}
