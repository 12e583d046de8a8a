#pragma once

#include "brevian/brevian_gateway_peer.h"
#include "dovrel/dovrel_rpc_peer.h"
#include "support/quick_scene_driver.h"

#include <QSize>

// The workspace's controls section alone on a phone-sized page, over controllers built
// as the workspace builds them and pointed at the scripted arm gateway and humanoid server.
namespace mobile_controls {

inline const char *const kControlsScene = R"(
import QtQuick
import OrvexDeck
Rectangle {
    id: page
    property bool isIOS: false
    property BrevianController arm: null
    property DovrelController humanoid: null
    color: isIOS ? MobileTheme.ios.secondarySystemBackground : MobileTheme.material.scheme.surface
    MobileProductControlsPanel {
        anchors.fill: parent
        isIOS: page.isIOS
        brevianController: page.arm
        dovrelController: page.humanoid
    }
}
)";

inline const QSize kPhoneSize(390, 844);

// Loads the section in the given look over these controllers (none: that family has no
// controller).
inline bool loadControlsScene(QuickSceneDriver &scene, bool ios, BrevianController *arm, DovrelController *humanoid)
{
    return scene.loadScene(kControlsScene, QStringLiteral("MobileControlsScene.qml"),
                           {{QStringLiteral("isIOS"), ios},
                            {QStringLiteral("arm"), QVariant::fromValue<QObject *>(arm)},
                            {QStringLiteral("humanoid"), QVariant::fromValue<QObject *>(humanoid)}},
                           kPhoneSize);
}

using brevian_peer::controllerFor;
using dovrel_peer::controllerFor;

// A /state body with these joint positions (radians, joint1 first).
inline QString armStateBody(const QList<double> &positions)
{
    QStringList numbers;
    for (double position : positions)
        numbers << QString::number(position, 'g', 10);
    return QStringLiteral(R"({"joint_state":{"name":["joint1","joint2","joint3","joint4","joint5"],)"
                          R"("position":[%1]},"objects":[],"simulator":{"backend":"mujoco","ready":true}})")
        .arg(numbers.join(u','));
}

} // namespace mobile_controls
