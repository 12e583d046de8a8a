import QtQuick
import OrvexDeck

// What a portal page shows when it cannot show the page: a glyph, the message, and the
// open-in-browser and reload buttons.
Item {
    id: unavailable

    property string message
    property bool iosStyle: false
    property var onRetry: null
    property var onOpenExternal: null

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 420)
        spacing: 12

        Text {
            objectName: "portal-unavailable-glyph"
            anchors.horizontalCenter: parent.horizontalCenter
            font.family: OrvexIcons.family
            font.pixelSize: 28
            text: OrvexIcons.glyph(0xE0F4)
            color: OrvexTheme.palette.textSecondary
        }
        Text {
            objectName: "portal-unavailable-message"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: unavailable.message
            font.pixelSize: 13
            color: OrvexTheme.palette.textPrimary
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4
            OrvexIconButton {
                objectName: "portal-open-external"
                // iOS style: a square with an outgoing arrow; here the same idea in the icon font.
                icon: unavailable.iosStyle ? 0xE0BC : 0xE0B9
                tooltip: "在系统浏览器中打开"
                onPressed: unavailable.onOpenExternal
            }
            OrvexIconButton {
                objectName: "portal-reload"
                icon: unavailable.iosStyle ? 0xE149 : 0xE145
                tooltip: "重新加载"
                onPressed: unavailable.onRetry
            }
        }
    }
}
