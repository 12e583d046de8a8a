#pragma once

#include "fixtures/sshd/sshd_fixture.h"
#include "support/root_journey.h"

#include <QProcess>

// A journey to a robot the account already knows: in a private network namespace (the
// robot's fixed ports free on 127.0.0.2), the robot is a private sshd on 127.0.0.2:22
// saved in ada's device list; the person signs in, taps the robot's card in My Devices
// and, its family login refused, logs in as the sshd's user. Each robot family adds its
// own peers on the same address.
namespace saved_robot_journey {

inline constexpr const char *kRobotAddress = "127.0.0.2";

// A new network namespace starts with its loopback down.
inline bool bringUpLoopback()
{
    return QProcess::execute(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"),
                                                    QStringLiteral("up")})
           == 0;
}

inline SshdFixture::Options robotSshd()
{
    SshdFixture::Options options;
    options.listenAddress = QString::fromLatin1(kRobotAddress);
    options.port = 22;
    return options;
}

struct Journey : root_journey::Journey {
    // Saves the robot for ada (series of network robots), then signs in.
    bool signInWithSavedRobot(const SshdFixture &robot, const QString &productType, const QString &serial)
    {
        service.addDevice(QStringLiteral("ada"), QStringLiteral("jetson-raspberry-pi"), productType, serial,
                          robot.host(), robot.port(), robot.user());
        if (!waitFor(QStringLiteral("login-primary-button")))
            return false;
        type(QStringLiteral("login-account-field-input"), QStringLiteral("ada"));
        type(QStringLiteral("login-password-field-input"), QStringLiteral("pa55-word"));
        return tap(QStringLiteral("login-primary-button"));
    }

    // Taps the robot's card (the only one) and answers the login dialog with the sshd's
    // password; true once the device workbench shows.
    bool openRobot(const SshdFixture &robot)
    {
        QQuickItem *card = nullptr;
        const auto cardShown = [&] {
            return (card = sign_in_rig::shownItem(root.get(), [](QQuickItem *item) {
                        return item->objectName().startsWith(QStringLiteral("my-device-tap-"));
                    }))
                   != nullptr;
        };
        if (!spinUntil(cardShown, 30000))
            return false;
        QTest::qWait(350);
        click(card);
        if (!waitFor(QStringLiteral("jetson-manual-ssh-dialog")))
            return false;
        QQuickItem *password = waitFor(QStringLiteral("jetson-manual-ssh-password-input"));
        if (!password)
            return false;
        password->forceActiveFocus();
        for (const QChar c : robot.password())
            QTest::keyClick(&window, c.toLatin1());
        if (!tap(QStringLiteral("jetson-manual-ssh-connect")))
            return false;
        return waitFor(QStringLiteral("device-workbench-screen")) != nullptr;
    }

    // Chooses a workbench panel by its sidebar label.
    bool choosePanel(const QString &label)
    {
        QQuickItem *entry = nullptr;
        if (!spinUntil([&] { return (entry = sign_in_rig::shownTapTarget(root.get(), label)) != nullptr; }))
            return false;
        click(entry);
        return true;
    }
};

} // namespace saved_robot_journey
