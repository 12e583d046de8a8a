import QtQuick
import OrvexDeck

// A centred stage view of the panel: a spinner or an icon, a title, a message and an
// optional action (the retry button).
Item {
    id: status

    property int icon: 0
    property string title
    property string message
    property bool busy: false
    property string actionLabel
    property var action: null

    Column {
        anchors.centerIn: parent
        width: Math.min(430, status.width)
        spacing: 0

        OrvexSpinner {
            visible: status.busy
            anchors.horizontalCenter: parent.horizontalCenter
            size: 24
        }
        Text {
            visible: !status.busy
            anchors.horizontalCenter: parent.horizontalCenter
            text: OrvexIcons.glyph(status.icon)
            font.family: OrvexIcons.family
            font.pixelSize: 30
            color: OrvexTheme.palette.danger
        }
        Item { width: 1; height: 16 }
        Text {
            objectName: "code-status-title"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: status.title
            font: OrvexTextStyles.style(17, Font.DemiBold, 0).font
            color: OrvexTheme.palette.textPrimary
        }
        Item { width: 1; height: 7 }
        Text {
            objectName: "code-status-message"
            readonly property var textStyle: OrvexTextStyles.style(13.5, Font.Normal, 0, 1.5)
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: status.message
            font: textStyle.font
            lineHeightMode: Text.FixedHeight
            lineHeight: textStyle.lineHeight
            color: OrvexTheme.palette.textSecondary
        }
        Item { visible: retry.visible; width: 1; height: 18 }
        OrvexRetryButton {
            id: retry
            objectName: "code-status-retry"
            visible: status.actionLabel.length > 0 && typeof status.action === "function"
            anchors.horizontalCenter: parent.horizontalCenter
            label: status.actionLabel
            onPressed: status.action
        }
    }
}
