#pragma once

#include "fixtures/sshd/sshd_fixture.h"
#include "support/private_network_test.h"
#include "support/ssh_shell_test_login.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <sched.h>
#include <sys/mount.h>

#include <memory>

// The humanoid's computer in tests: a private sshd whose user has Debian's real sudo,
// python3 and a real ~/Dovrel/.typerc; stub systemctl (with dovrel.service and
// wifi.service), iw and nmcli, since this machine has no systemd, Wi-Fi or
// NetworkManager. Run inside a private network namespace, where eth0 and wlan0 are a veth
// pair (the kernel here has no dummy links) with the addresses the test gives.
namespace dovrel_robot {

inline const QString kTypeFile = QStringLiteral("MACHINE_TYPE='DOVREL_H1'\n"
                                                "VERSION='|v2.3.1||2026-05-04|'\n"
                                                "ASR_LANGUAGE='Chinese'\n");

inline bool runIp(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("ip"), arguments) == 0;
}

// eth0 and wlan0 of the namespace, with the given IPv4 addresses ("" for none).
inline bool addInterfaces(const QString &eth, const QString &wlan)
{
    if (!bringUpLoopback()
        || !runIp({QStringLiteral("link"), QStringLiteral("add"), QStringLiteral("eth0"), QStringLiteral("type"),
                   QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"), QStringLiteral("wlan0")}))
        return false;
    for (const auto &[name, address] : {std::pair{QStringLiteral("eth0"), eth}, std::pair{QStringLiteral("wlan0"), wlan}})
        if (!address.isEmpty()
            && !runIp({QStringLiteral("addr"), QStringLiteral("add"), address, QStringLiteral("dev"), name}))
            return false;
    return true;
}

// A private mount namespace for this thread (and the processes it starts from now on)
// with a tmpfs over /etc/wifi. A mount point this machine lacked is made for it, and
// `createdMountPoint` says so, for leavePrivateWifiFolder() to take it away again.
inline bool enterPrivateWifiFolder(bool *createdMountPoint)
{
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    *createdMountPoint = !QDir(QStringLiteral("/etc/wifi")).exists();
    return QDir().mkpath(QStringLiteral("/etc/wifi"))
           && mount("tmpfs", "/etc/wifi", "tmpfs", 0, "mode=0755") == 0;
}

// Drops the tmpfs and, when the machine had no /etc/wifi, the mount point made for it:
// the folders are the machine's own, only the mounts are private.
inline void leavePrivateWifiFolder(bool createdMountPoint)
{
    umount("/etc/wifi");
    if (createdMountPoint)
        QDir().rmdir(QStringLiteral("/etc/wifi"));
}

inline bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0;
}

inline QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

// What `iw dev wlan0 info` reports as the link's type ("" : no wlan0 for iw).
inline bool setWifiType(SshdFixture &sshd, const QString &type)
{
    return sshd.addStubCommand(
        QStringLiteral("iw"),
        type.isEmpty() ? QStringLiteral("#!/bin/sh\nexit 1\n")
                       : QStringLiteral("#!/bin/sh\nprintf 'Interface wlan0\\n\\tifindex 3\\n\\ttype %1\\n'\n").arg(type));
}

inline bool dress(SshdFixture &sshd)
{
    const QString dovrel = sshd.home() + QStringLiteral("/Dovrel");
    const QString toolbox = sshd.home() + QStringLiteral("/kelvador-toolbox");
    if (!sshd.installSudo() || !sshd.addStubUnit(QStringLiteral("dovrel.service"), true)
        || !sshd.addStubUnit(QStringLiteral("wifi.service"), true) || !setWifiType(sshd, QStringLiteral("AP"))
        || !sshd.addStubCommand(QStringLiteral("nmcli"),
                                QStringLiteral("#!/bin/sh\nprintf 'Wired connection 1:eth0\\nDovrel-Hotspot:wlan0\\n'\n"))
        || !QDir().mkpath(dovrel) || !QDir().mkpath(toolbox)
        || !writeFile(dovrel + QStringLiteral("/.typerc"), kTypeFile))
        return false;
    for (const QString &path : {dovrel, dovrel + QStringLiteral("/.typerc"), toolbox})
        sshd.giveToUser(path);
    return true;
}

using Login = SshShellTestLogin;

} // namespace dovrel_robot
