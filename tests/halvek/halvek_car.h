#pragma once

#include "device_tools/ssh/ssh_test_support.h"
#include "fixtures/sshd/sshd_fixture.h"
#include "workbench/terminal/terminal_test_support.h"

#include "device_setup/login/device_ssh_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>

#include <memory>

// The private sshd dressed as a ROS car: the type file in ~/ros2_ws, and a ~/.zshrc that
// puts a stand-in `ros2` first on the PATH (there is no ROS 2 in Debian). The stand-in
// notes every launch's arguments in ~/ros2-launches and keeps running, as a launch does.
namespace halvek_car {

inline bool writeFile(const SshdFixture &sshd, const QString &relative, const QByteArray &text, bool executable = false)
{
    const QString path = sshd.home() + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return false;
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    sshd.giveToUser(QFileInfo(path).path());
    sshd.giveToUser(path);
    return true;
}

inline bool plant(const SshdFixture &sshd, const QByteArray &typeFile)
{
    return writeFile(sshd, QStringLiteral("ros2_ws/.typerc"), typeFile)
           && writeFile(sshd, QStringLiteral(".zshrc"), "export PATH=\"$HOME/rosbin:$PATH\"\necho zshrc-noise\n")
           && writeFile(sshd, QStringLiteral("rosbin/ros2"),
                        "#!/bin/sh\necho \"$*\" >> \"$HOME/ros2-launches\"\nwhile :; do sleep 1; done\n", true);
}

// The launches the stand-in has noted, one argument list a line.
inline QStringList launches(const SshdFixture &sshd)
{
    QFile file(sshd.home() + QStringLiteral("/ros2-launches"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Processes of the car's user whose command line contains the text (arguments joined by
// spaces). Only the car's own: another test's car may run the same launches meanwhile.
inline int processesWith(const SshdFixture &car, const QString &text)
{
    const passwd *account = ::getpwnam(car.user().toLocal8Bit().constData());
    if (!account)
        return -1;
    int count = 0;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        entry.toInt(&numeric);
        if (!numeric || QFileInfo(QStringLiteral("/proc/") + entry).ownerId() != account->pw_uid)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (cmdline.open(QIODevice::ReadOnly) && QString::fromUtf8(cmdline.readAll().replace('\0', ' ')).contains(text))
            ++count;
    }
    return count;
}

// The hub's login to the car: a connection of the application's own class.
struct Login {
    explicit Login(const SshdFixture &sshd) : sshLogin(sshd)
    {
        auto connection = terminal_test::connectTo(*sshLogin.connector(), sshd);
        if (connection)
            session = std::make_shared<DeviceSshSession>(DiscoveredDevice{},
                                                         DeviceSshCredentials{sshd.user(), sshd.password()}, connection);
    }
    terminal_test::SshdLogin sshLogin;
    std::shared_ptr<DeviceSshSession> session;
};

} // namespace halvek_car
