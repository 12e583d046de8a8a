import QtQuick
import OrvexDeck

// A status card: the icon (red with the error flag, else the accent), the title and the
// body under it.
MobileControlSurface {
    id: status

    property int icon: 0
    property string title
    property string body
    property bool error: false
    readonly property color iconColor: error ? "#E05252" : "#F89232"

    Row {
        width: parent.width
        spacing: 12
        Text {
            objectName: "mobile-controls-status-icon"
            font.family: OrvexIcons.family
            font.pixelSize: 22
            text: OrvexIcons.glyph(status.icon)
            color: status.iconColor
        }
        Column {
            width: parent.width - 34
            spacing: 3
            Text {
                objectName: "mobile-controls-status-title"
                width: parent.width
                text: status.title
                wrapMode: Text.Wrap
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: status.isIOS ? MobileTheme.ios.label : MobileTheme.material.scheme.onSurface
            }
            Text {
                objectName: "mobile-controls-status-body"
                width: parent.width
                text: status.body
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: status.isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.scheme.onSurfaceVariant
            }
        }
    }
}
