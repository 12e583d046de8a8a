import QtQuick
import OrvexDeck

// The camera block of the function panels: 4:3, at most 480 by 360, rounded, at the top
// centre of what the panel gives it.
Item {
    id: hero

    property string url: ""

    Rectangle {
        objectName: "dovrel-camera-hero"
        readonly property real fitWidth: Math.min(hero.width, 480, Math.min(hero.height, 360) * 4 / 3)
        anchors.horizontalCenter: parent.horizontalCenter
        width: fitWidth
        height: fitWidth * 3 / 4
        radius: 16
        color: "#1C1C1E"
        clip: true
    }
}
