#pragma once

#include "device_tools/serial/lib_serial_device_service.h"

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
    LeRobotJourneyRig(const QStringList &leaderFaults = {}, const QStringList &followerFaults = {})
        : runtime_(QDir(home_.path()).filePath(QStringLiteral("runtime"))), leader_(leaderFaults), follower_(followerFaults)
    {
        QDir().mkpath(QDir(home_.path()).filePath(QStringLiteral("bundle")));
        environment_.set("ORVEXDECK_HOME", QFile::encodeName(QDir(home_.path()).filePath(QStringLiteral("home"))));
        environment_.set("ORVEXDECK_LEROBOT_RUNTIME", QFile::encodeName(runtime_.root()));
        environment_.set("ORVEXDECK_RUNTIME_BUNDLE", QFile::encodeName(QDir(home_.path()).filePath(QStringLiteral("bundle"))));
        usb_.set({ScriptedUsbSerialListing::board(leader_.port(), "LEAD0001"),
                  ScriptedUsbSerialListing::board(follower_.port(), "FOLL0002")});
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

private:
    root_journey::FreshProfile fresh_;
    QTemporaryDir home_;
    LeRobotTestRuntime runtime_;
    ScopedEnvironment environment_;
    ServoBusSimulator leader_;
    ServoBusSimulator follower_;
    ScriptedUsbSerialListing usb_;
};
