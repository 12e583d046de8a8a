import QtQuick
import OrvexDeck

// A key of the remote-control legend: a small rounded badge with the key in bold, filled
// with the accent while the key is held.
Rectangle {
    id: badge

    property string text
    property string badgeId: ""
    property bool pressed: false

    readonly property color accent: OrvexTheme.palette.accent
    readonly property int _fadeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(90)

    objectName: badgeId.length > 0 ? "dovrel-key-" + badgeId : "dovrel-key"
    width: Math.max(30, label.implicitWidth + 14)
    height: 24
    radius: 6
    color: pressed ? accent : Qt.rgba(accent.r, accent.g, accent.b, OrvexTheme.dark ? 0.20 : 0.10)
    border.width: 1
    border.color: pressed ? accent : Qt.rgba(accent.r, accent.g, accent.b, 0.35)
    Behavior on color { ColorAnimation { duration: badge._fadeMs } }

    Text {
        id: label
        anchors.centerIn: parent
        text: badge.text
        font.pixelSize: 12
        font.bold: true
        color: badge.pressed ? OrvexTheme.palette.onAccent : badge.accent
        Behavior on color { ColorAnimation { duration: badge._fadeMs } }
    }
}
