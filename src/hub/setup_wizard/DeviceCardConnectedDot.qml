import QtQuick
import OrvexDeck

// The lasting mark of a connected card: a success-coloured dot with a white rim.
Item {
    SetupPalette { id: tone }

    objectName: "jetson-device-connected-mark"
    width: 12
    height: 12

    Rectangle {
        x: -4
        y: -2
        width: 20
        height: 20
        radius: 10
        color: Qt.rgba(tone.success.r, tone.success.g, tone.success.b, 0.36)
        opacity: 0.6
        scale: 0.9
    }
    Rectangle {
        anchors.fill: parent
        radius: 6
        color: tone.success
        border.width: 1.5
        border.color: Qt.rgba(1, 1, 1, 0.88)
    }
}
