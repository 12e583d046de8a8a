import QtQuick
import OrvexDeck

// The line between two step pills; its accent fill grows across when the step before it
// is done and shrinks back when it is not.
Item {
    id: connector

    property bool active: false

    SetupPalette { id: tone }

    implicitWidth: 64
    implicitHeight: 2

    Rectangle {
        anchors.fill: parent
        radius: 1
        color: tone.border
    }
    Rectangle {
        objectName: "jetson-setup-connector-fill"
        height: parent.height
        radius: 1
        color: tone.accent
        width: connector.active ? connector.width : 0
        Behavior on width {
            NumberAnimation {
                duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(250)
                easing.type: Easing.InOutCubic
            }
        }
    }
}
