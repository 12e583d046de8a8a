import QtQuick
import OrvexDeck

// The last tile of My Devices: starts connecting a new device.
OrvexTapTarget {
    id: add

    readonly property var _colors: OrvexTheme.colors
    readonly property int _fadeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(140)
    readonly property color _tint: hovered ? _colors.accent : _colors.textSecondary

    objectName: "my-devices-add-card"
    width: 232
    height: 244
    borderRadius: 16
    pressedScale: 0.98
    semanticLabel: "连接新设备"

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: add.hovered ? Qt.rgba(add._colors.accent.r, add._colors.accent.g, add._colors.accent.b, 0.06)
                           : Qt.rgba(add._colors.surface.r, add._colors.surface.g, add._colors.surface.b, 0.4)
        border.width: 1
        border.color: add.hovered ? Qt.rgba(add._colors.accent.r, add._colors.accent.g, add._colors.accent.b, 0.5)
                                  : add._colors.border
        Behavior on color { ColorAnimation { duration: add._fadeMs } }
        Behavior on border.color { ColorAnimation { duration: add._fadeMs } }
    }
    Column {
        anchors.centerIn: parent
        spacing: 10
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            font.family: OrvexIcons.family
            font.pixelSize: 30
            text: OrvexIcons.glyph(0xE13D) // plus
            color: add._tint
            Behavior on color { ColorAnimation { duration: add._fadeMs } }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "连接新设备"
            font.pixelSize: 14
            font.weight: Font.Medium
            color: add._tint
            Behavior on color { ColorAnimation { duration: add._fadeMs } }
        }
    }
}
