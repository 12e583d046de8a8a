#pragma once

#include "dovrel_robot_computer.h"

#include "fixtures/dovrel_rpc/fake_dovrel_rpc.h"
#include "fixtures/mjpeg/mjpeg_peers.h"
#include "products/robot_workbench_window.h"
#include "support/saved_robot_journey.h"

#include "dovrel/dovrel_experience.h"
#include "products/product_registry.h"

#include <optional>

// The humanoid as the workbench windows meet it, on 127.0.0.2 inside the private network
// the test has entered: eth0 and wlan0 with their addresses, a private sshd dressed as the
// robot, the scripted RPC server on 9030, the camera streaming from ffmpeg on 8080 and the
// hub's login to the sshd. The humanoid is the only product family.
struct DovrelRobotRig {
    // Brings the robot up; what failed, or nothing.
    QString start()
    {
        const QString address = QString::fromLatin1(saved_robot_journey::kRobotAddress);
        if (!dovrel_robot::addInterfaces(QStringLiteral("10.0.5.7/24"), QStringLiteral("192.168.149.1/24")))
            return QStringLiteral("the network interfaces were not added");
        if (!sshd.start() || !dovrel_robot::dress(sshd))
            return QStringLiteral("the robot's sshd: ") + sshd.error();
        SshKnownHosts::shared()->forget(sshd.host(), sshd.port());
        if (!rpc.start(address, 9030))
            return QStringLiteral("the RPC server did not listen on 9030");
        if (!camera.start({QStringLiteral("ffmpeg"), QStringLiteral("640x480"), QStringLiteral("30")}, address, 8080))
            return QStringLiteral("the camera did not stream on 8080: ") + camera.log();
        login.emplace(sshd);
        if (!login->device)
            return QStringLiteral("the hub could not log in to the robot");
        setProductFamilyExperiences({&DovrelExperience::instance()});
        return {};
    }

    SshdFixture sshd{saved_robot_journey::robotSshd()};
    FakeDovrelRpc rpc;
    MjpegHttpPeer camera;
    std::optional<HubRobotLogin> login;
};
