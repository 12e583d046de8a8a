import QtQuick
import OrvexDeck

// A centred notice of the code agent section: an icon, the title, the message and,
// only with an action text, a button that runs onAction.
Item {
    id: notice

    property int icon: 0xE1F8
    property string title
    property string message
    property string actionLabel
    property var onAction: null
    property bool failure: false

    Column {
        anchors.centerIn: parent
        width: Math.min(notice.width - 64, 460)
        spacing: 12

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            font.family: OrvexIcons.family
            font.pixelSize: 36
            text: OrvexIcons.glyph(notice.icon)
            color: notice.failure ? OrvexTheme.palette.danger : OrvexTheme.palette.textTertiary
        }
        Text {
            objectName: "embedded-agent-notice-title"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 17
            font.weight: Font.DemiBold
            text: notice.title
            color: OrvexTheme.palette.textPrimary
        }
        Text {
            objectName: "embedded-agent-notice-message"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            lineHeight: 1.3
            font.pixelSize: 13
            text: notice.message
            color: OrvexTheme.palette.textSecondary
        }
        Item {
            width: 1
            height: 4
        }
        OrvexActionButton {
            objectName: "embedded-agent-notice-action"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: notice.actionLabel.length > 0
            label: notice.actionLabel
            onPressed: () => {
                if (typeof notice.onAction === "function")
                    notice.onAction()
            }
        }
    }
}
