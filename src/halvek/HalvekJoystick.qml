import QtQuick
import OrvexDeck

// The drive panel's on-screen stick: a round pad with the knob drawn at the stick's
// offset. Disabled (faded, deaf to the pointer) while the car is not connected.
Item {
    id: pad

    required property HalvekDriveState drive

    objectName: "halvek-joystick"
    width: 132
    height: 132
    enabled: drive.connected
    opacity: enabled ? 1 : 0.4

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: OrvexTheme.palette.fill
        border.width: 1
        border.color: OrvexTheme.palette.border
    }
    Text {
        anchors.centerIn: parent
        font.family: OrvexIcons.family
        font.pixelSize: 14
        text: OrvexIcons.glyph(0xE04A)
        color: OrvexTheme.palette.textTertiary
    }
    Rectangle {
        objectName: "halvek-joystick-knob"
        width: 44
        height: 44
        radius: 22
        x: pad.width / 2 - width / 2 + pad.drive.stickX * 44
        y: pad.height / 2 - height / 2 + pad.drive.stickY * 44
        color: OrvexTheme.palette.accent
        border.width: 1
        border.color: Qt.darker(OrvexTheme.palette.accent, 1.15)
    }
    MouseArea {
        anchors.fill: parent
        enabled: pad.enabled
        preventStealing: true
        onPressed: mouse => pad.drive.dragTo(mouse.x, mouse.y)
        onPositionChanged: mouse => pad.drive.dragTo(mouse.x, mouse.y)
        onReleased: pad.drive.endDrag()
        onCanceled: pad.drive.endDrag()
    }
}
