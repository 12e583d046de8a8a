import QtQuick
import OrvexDeck

// A button of the arm's servo-controller canvas: a fixed box with the label scaled down to
// fit. Primary buttons are filled with the accent. A button drawn disabled keeps the
// muted colours and the plain pointer and ignores hovering, yet a tap still runs its
// action: the disabled-looking deviation buttons answer with their note.
Rectangle {
    id: button

    property string label
    property var action: null
    property bool primary: false
    property bool drawnEnabled: true
    readonly property bool hovered: drawnEnabled && pointer.containsMouse

    radius: 8
    border.width: primary && drawnEnabled ? 0 : 1
    border.color: OrvexTheme.palette.border
    color: !drawnEnabled ? OrvexTheme.palette.fill
         : primary ? (hovered ? Qt.tint(OrvexTheme.palette.accent, Qt.rgba(1, 1, 1, 0.1)) : OrvexTheme.palette.accent)
         : (hovered ? OrvexTheme.colors.hover : OrvexTheme.palette.surface)
    Behavior on color { ColorAnimation { duration: OrvexPageMotion.duration(90) } }

    Text {
        objectName: button.objectName.length > 0 ? button.objectName + "-label" : ""
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 8
        text: button.label
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: !button.drawnEnabled ? OrvexTheme.palette.textTertiary
             : button.primary ? OrvexTheme.palette.onAccent : OrvexTheme.palette.textPrimary
    }

    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: button.drawnEnabled
        cursorShape: button.drawnEnabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: if (typeof button.action === "function") button.action()
    }
}
