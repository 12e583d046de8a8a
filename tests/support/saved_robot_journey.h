#pragma once

#include "fixtures/sshd/sshd_fixture.h"
#include "support/private_network_test.h"
#include "support/root_journey.h"

#include "device_setup/discovery/device_discovery_reply.h"
#include "device_setup/discovery/device_discovery_settings.h"
#include "device_tools/ssh/ssh_known_hosts.h"

#include <QNetworkDatagram>
#include <QProcess>
#include <QUdpSocket>

// A journey to a robot the account already knows: in a private network namespace (the
// robot's fixed ports free on 127.0.0.2), the robot is a private sshd on 127.0.0.2:22
// saved in ada's device list; the person signs in, taps the robot's card in My Devices
// and, its family login refused, logs in as the sshd's user. Each robot family adds its
// own peers on the same address.
namespace saved_robot_journey {

inline constexpr const char *kRobotAddress = "127.0.0.2";

inline SshdFixture::Options robotSshd()
{
    SshdFixture::Options options;
    options.listenAddress = QString::fromLatin1(kRobotAddress);
    options.port = 22;
    return options;
}

struct Journey : root_journey::Journey {
    // Saves the robot for ada (series of network robots), makes it answer discovery as
    // a robot does, then signs in.
    bool signInWithSavedRobot(const SshdFixture &robot, const QString &productType, const QString &serial)
    {
        // Every run's sshd has a new host key: the machine has never met this robot.
        for (const QString &host : {robot.host(), QStringLiteral("127.0.0.1")})
            SshKnownHosts::shared()->forget(host, robot.port());
        if (!discovery.bind(QHostAddress(robot.host()), DeviceDiscoverySettings::kDefaultPort))
            return false;
        const QByteArray reply = (productType + u':' + serial).toUtf8();
        QObject::connect(&discovery, &QUdpSocket::readyRead, [this, reply] {
            while (discovery.hasPendingDatagrams()) {
                const QNetworkDatagram datagram = discovery.receiveDatagram();
                if (datagram.data() == kDefaultDeviceDiscoveryProbeText)
                    discovery.writeDatagram(reply, datagram.senderAddress(), quint16(datagram.senderPort()));
            }
        });
        service.addDevice(QStringLiteral("ada"), QStringLiteral("jetson-raspberry-pi"), productType, serial,
                          robot.host(), robot.port(), robot.user());
        return signIn();
    }

    // Taps the robot's card (the only one) and answers the login dialog with the sshd's
    // password. Empty once the device workbench shows, else the step that failed.
    QString openRobot(const SshdFixture &robot)
    {
        QQuickItem *card = nullptr;
        const auto cardShown = [&] {
            return (card = sign_in_rig::shownItem(root.get(), [](QQuickItem *item) {
                        return item->objectName().startsWith(QStringLiteral("my-device-tap-"));
                    }))
                   != nullptr
                   && card->isEnabled();
        };
        // The card answers taps once the hub has found the robot reachable; a probe pass
        // that starts again makes it busy for a moment, so a tap may need repeating.
        bool asked = false;
        for (int attempt = 0; attempt < 3 && !asked; ++attempt) {
            if (!spinUntil(cardShown, 60000))
                return QStringLiteral("no reachable robot card in My Devices");
            QTest::qWait(350);
            click(card);
            asked = spinUntil([&] { return shown(QStringLiteral("jetson-manual-ssh-dialog")) != nullptr; }, 10000);
        }
        if (!asked)
            return QStringLiteral("no login dialog after the card's tap");
        if (!waitFor(QStringLiteral("jetson-manual-ssh-password-input")))
            return QStringLiteral("no password field");
        type(QStringLiteral("jetson-manual-ssh-password-input"), robot.password());
        if (!tap(QStringLiteral("jetson-manual-ssh-connect")))
            return QStringLiteral("no connect button");
        if (!waitFor(QStringLiteral("device-workbench-screen")))
            return QStringLiteral("no workbench after the login");
        return {};
    }

    // Taps the workbench entry until its panel (by object name) is shown: a tap that lands
    // while the workbench is still laying out its entries is taken by what was there.
    bool choosePanel(const QString &label, const QString &panelName)
    {
        return spinUntil([&] {
            QQuickItem *entry = sign_in_rig::shownTapTarget(root.get(), label);
            if (!entry)
                return false;
            click(entry);
            return spinUntil([&] { return shown(panelName) != nullptr; }, 2000);
        }, 20000);
    }

    QUdpSocket discovery;
};

} // namespace saved_robot_journey
