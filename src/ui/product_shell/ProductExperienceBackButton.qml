import QtQuick
import OrvexDeck

// The round back button of product screen headers: a 40-wide circle in a 44 box.
OrvexTapTarget {
    id: button

    property var onPressed: null

    readonly property int _fadeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(140)

    onTap: typeof onPressed === "function" ? onPressed : null
    semanticLabel: "返回"
    borderRadius: 22
    pressedScale: 0.96
    implicitWidth: 44
    implicitHeight: 44

    Rectangle {
        objectName: "product-back-button-circle"
        anchors.centerIn: parent
        width: 40
        height: 40
        radius: 20
        color: button.hovered ? OrvexTheme.palette.fillStrong : OrvexTheme.palette.fill
        border.width: 1
        border.color: OrvexTheme.palette.border
        Behavior on color { ColorAnimation { duration: button._fadeMs; easing.type: Easing.OutCubic } }

        Text {
            Accessible.ignored: true
            anchors.centerIn: parent
            font.family: OrvexIcons.family
            font.pixelSize: 31
            text: OrvexIcons.glyph(0xE06E)
            color: OrvexTheme.palette.textPrimary
        }
    }
}
