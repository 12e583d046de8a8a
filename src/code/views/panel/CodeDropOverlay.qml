import QtQuick
import OrvexDeck

// Shown over the explorer while local files are dragged over it; names where they go.
Rectangle {
    id: overlay

    property string destination

    objectName: "code-drop-overlay"
    color: Qt.rgba(OrvexTheme.palette.accent.r, OrvexTheme.palette.accent.g, OrvexTheme.palette.accent.b, 0.08)

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(206, overlay.width - 20)
        height: content.implicitHeight + 24
        radius: 8
        color: OrvexTheme.palette.surface
        border.width: 1.2
        border.color: OrvexTheme.palette.accent
        Column {
            id: content
            anchors.centerIn: parent
            width: parent.width - 24
            spacing: 8
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: OrvexIcons.glyph(0xE22F) // import
                font.family: OrvexIcons.family
                font.pixelSize: 18
                color: OrvexTheme.palette.accent
            }
            Text {
                objectName: "code-drop-destination"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "上传到 " + overlay.destination
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                font: OrvexTextStyles.style(12, Font.DemiBold, 0).font
                color: OrvexTheme.palette.textPrimary
            }
        }
    }
}
