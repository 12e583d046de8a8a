import QtQuick
import OrvexDeck

// The small round badge of a device card: one icon on a tinted circle. Takes no input;
// the card wraps it in its own tap target.
Rectangle {
    id: badge

    // An icon code point.
    property int icon: 0
    property color fillColor
    property color borderColor
    property color iconColor

    readonly property int _fadeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(140)

    implicitWidth: 26
    implicitHeight: 26
    radius: width / 2
    color: fillColor
    border.width: 1
    border.color: borderColor
    Accessible.ignored: true

    Behavior on color { ColorAnimation { duration: badge._fadeMs; easing.type: Easing.OutCubic } }
    Behavior on border.color { ColorAnimation { duration: badge._fadeMs; easing.type: Easing.OutCubic } }

    Text {
        objectName: "device-badge-icon"
        anchors.centerIn: parent
        font.family: OrvexIcons.family
        font.pixelSize: 13
        text: OrvexIcons.glyph(badge.icon)
        color: badge.iconColor
        Behavior on color { ColorAnimation { duration: badge._fadeMs; easing.type: Easing.OutCubic } }
    }
}
