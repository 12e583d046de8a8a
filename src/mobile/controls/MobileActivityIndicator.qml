import QtQuick
import OrvexDeck

// The phone's activity indicator: the iOS look's twelve fading ticks of radius 13, or the
// Android look's circular indicator of 26 by 26 with a 2.4 stroke in the primary colour.
// Another size scales the ticks, or sizes the circle (its stroke is `strokeWidth`).
// Below a `progress` of 1 the iOS ticks stand still and only that share of them shows,
// as while a refresh control is being pulled.
Item {
    id: indicator

    property bool isIOS: false
    property var color: null
    property real progress: 1
    property real strokeWidth: 2.4

    implicitWidth: 26
    implicitHeight: implicitWidth

    Item {
        id: ticks
        visible: indicator.isIOS
        anchors.centerIn: parent
        width: 26
        height: 26
        scale: Math.min(indicator.width, indicator.height) / 26
        property int step: 0

        Repeater {
            model: 12
            delegate: Rectangle {
                required property int index
                x: ticks.width / 2 - width / 2
                y: 0
                width: 2.6
                height: 7.5
                radius: width / 2
                color: indicator.color !== null ? indicator.color : MobileTheme.ios.secondaryLabel
                visible: index < Math.ceil(indicator.progress * 12)
                opacity: indicator.progress < 1 ? 1 : 1 - (((index - ticks.step) + 12) % 12) / 12 * 0.85
                transform: Rotation {
                    origin.x: 1.3
                    origin.y: ticks.height / 2
                    angle: index * 30
                }
            }
        }
        Timer {
            interval: 83
            repeat: true
            running: indicator.isIOS && indicator.visible && indicator.progress >= 1
                     && !OrvexAccessibility.reduceNonEssentialMotion
            onTriggered: ticks.step = (ticks.step + 1) % 12
        }
    }

    OrvexSpinner {
        visible: !indicator.isIOS
        anchors.centerIn: parent
        size: Math.min(indicator.width, indicator.height)
        strokeWidth: indicator.strokeWidth
        color: indicator.color !== null ? indicator.color : MobileTheme.material.scheme.primary
    }
}
