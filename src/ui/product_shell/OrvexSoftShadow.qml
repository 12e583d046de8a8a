import QtQuick
import Qt5Compat.GraphicalEffects

// The soft shadow of a rounded box, and only the shadow: unlike DropShadow it does not
// draw its shape on top, so a translucent box laid over it shows what lies behind rather
// than a dark copy of itself.
Item {
    id: shadow

    property real cornerRadius: 0
    property color color: Qt.rgba(0, 0, 0, 0.18)
    property real verticalOffset: 0
    property int blurRadius: 4

    Rectangle {
        id: shape
        width: shadow.width
        height: shadow.height
        radius: shadow.cornerRadius
        color: Qt.rgba(shadow.color.r, shadow.color.g, shadow.color.b, 1)
        visible: false
    }
    GaussianBlur {
        y: shadow.verticalOffset
        width: shadow.width
        height: shadow.height
        source: shape
        radius: shadow.blurRadius
        samples: 2 * shadow.blurRadius + 1
        transparentBorder: true
        opacity: shadow.color.a
    }
}
