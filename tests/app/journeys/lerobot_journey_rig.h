#pragma once

#include "device_tools/serial/lib_serial_device_service.h"

#include "lerobot/experience/lerobot_experience_state.h"
#include "lerobot/profile/lerobot_profile.h"

#include "fixtures/lerobot_runtime/lerobot_test_runtime.h"
#include "fixtures/serial_pty/termios_serial_port_api.h"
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
