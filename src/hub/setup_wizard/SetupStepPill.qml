import QtQuick
import OrvexDeck

// One numbered step of the stepper: active, completed (tappable back) or upcoming.
OrvexTapTarget {
    id: pill

    property int number: 1
    property string label
    property bool active: false
    property bool completed: false

    SetupPalette { id: tone }

    readonly property int _changeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(180)

    objectName: "jetson-setup-step-" + number
    semanticLabel: "步骤 " + number + "，" + label
    pressedScale: 0.985
    borderRadius: height / 2
    implicitHeight: 44

    OrvexBoxShadow {
        width: pill.width
        height: pill.height
        boxRadius: height / 2
        blurRadius: 14
        offsetY: 2
        color: tone.softShadow
        opacity: pill.active ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: pill._changeMs } }
    }
    Rectangle {
        width: pill.width
        height: pill.height
        radius: height / 2
        color: tone.surface
        border.width: 1
        border.color: pill.active ? tone.accentBorder : tone.border
        Behavior on border.color { ColorAnimation { duration: pill._changeMs } }
    }
    Row {
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Rectangle {
            id: circle
            width: 28
            height: 28
            radius: 14
            color: pill.active || pill.completed ? tone.accent : tone.neutralFill
            Behavior on color { ColorAnimation { duration: pill._changeMs } }
            Text {
                anchors.centerIn: parent
                visible: pill.completed
                font.family: OrvexIcons.family
                font.pixelSize: 15
                text: OrvexIcons.glyph(0xE06C) // check
                color: tone.onAccent
            }
            Text {
                anchors.centerIn: parent
                visible: !pill.completed
                text: String(pill.number)
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: pill.active ? tone.onAccent : tone.strongText
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - circle.width - parent.spacing
            text: pill.label
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 14
            font.weight: Font.Medium
            color: pill.active || pill.completed ? tone.strongText : tone.mutedText
            Behavior on color { ColorAnimation { duration: pill._changeMs } }
        }
    }
}
