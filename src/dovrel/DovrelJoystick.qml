import QtQuick
import OrvexDeck

// The remote control's joystick: a round base with the four direction glyphs and a knob
// that follows the pointer, filled in the accent while it points somewhere. It stops
// the robot when its drag ends, and when it goes away or is hidden mid-drag.
Item {
    id: stick

    required property DovrelRemoteCommands commands
    readonly property DovrelJoystickState joystick: stickState

    objectName: "dovrel-joystick"
    width: 200
    height: 200

    DovrelJoystickState {
        id: stickState
        commands: stick.commands
    }

    onVisibleChanged: {
        if (!visible)
            stickState.release()
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: OrvexTheme.palette.fill
        border.width: 1
        border.color: OrvexTheme.palette.border
    }

    Repeater {
        // forward, back, left, right
        model: [
            { glyph: 0xE070, x: 100, y: 18 },
            { glyph: 0xE06D, x: 100, y: 182 },
            { glyph: 0xE148, x: 18, y: 100 },
            { glyph: 0xE149, x: 182, y: 100 },
        ]
        delegate: Text {
            required property var modelData
            required property int index
            x: modelData.x - width / 2
            y: modelData.y - height / 2
            text: OrvexIcons.glyph(modelData.glyph)
            font.family: OrvexIcons.family
            font.pixelSize: 16
            color: stickState.direction === index ? OrvexTheme.palette.accent : OrvexTheme.palette.textTertiary
        }
    }

    Item {
        id: knob
        objectName: "dovrel-joystick-knob"
        readonly property bool directed: stickState.direction >= 0
        width: 74
        height: 74
        x: 100 + stickState.knobX - 37
        y: 100 + stickState.knobY - 37
        Behavior on x {
            enabled: !stickState.dragging
            NumberAnimation { duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(140); easing.type: Easing.OutCubic }
        }
        Behavior on y {
            enabled: !stickState.dragging
            NumberAnimation { duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(140); easing.type: Easing.OutCubic }
        }
        OrvexBoxShadow {
            width: knob.width
            height: knob.height
            boxRadius: 37
            blurRadius: 14
            offsetY: 3
            color: OrvexTheme.palette.shadowSoft
        }
        Rectangle {
            anchors.fill: parent
            radius: 37
            color: knob.directed ? OrvexTheme.palette.accent : OrvexTheme.palette.surface
            border.width: knob.directed ? 0 : 1
            border.color: OrvexTheme.palette.border
        }
        Text {
            anchors.centerIn: parent
            text: OrvexIcons.glyph(0xE0EB)
            font.family: OrvexIcons.family
            font.pixelSize: 18
            color: knob.directed ? OrvexTheme.palette.onAccent : OrvexTheme.palette.textTertiary
        }
    }

    MouseArea {
        anchors.fill: parent
        preventStealing: true
        onPressed: mouse => stickState.press(mouse.x, mouse.y)
        onPositionChanged: mouse => stickState.moveTo(mouse.x, mouse.y)
        onReleased: stickState.release()
        onCanceled: stickState.release()
    }
}
