import QtQuick
import OrvexDeck

// A warning line of the agent section: the text on the warning colour's tint with one
// action (the workspace notice's "重试连接", the settings notice's "打开设置").
Item {
    id: notice

    property bool isIOS: false
    property QtObject colors: null
    property string text
    property string actionLabel
    property var onAction: null

    implicitHeight: visible ? box.height + 6 : 0

    Rectangle {
        id: box
        y: 6
        width: parent.width
        height: Math.max(row.implicitHeight, 30) + 12
        radius: 9
        color: Qt.alpha(notice.colors.warning, 0.10)
        border.width: 1
        border.color: Qt.alpha(notice.colors.warning, 0.35)

        Row {
            id: row
            x: 10
            width: parent.width - 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 7
            Text {
                anchors.verticalCenter: parent.verticalCenter
                font.family: OrvexIcons.family
                font.pixelSize: 16
                text: OrvexIcons.glyph(0xE193) // triangle-alert
                color: notice.colors.warning
            }
            Text {
                objectName: "mobile-agent-notice-text"
                anchors.verticalCenter: parent.verticalCenter
                width: row.width - 16 - action.width - 14
                text: notice.text
                font.pixelSize: 12
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: notice.colors.warning
            }
            MobileAgentInlineTextButton {
                id: action
                objectName: "mobile-agent-notice-action"
                anchors.verticalCenter: parent.verticalCenter
                isIOS: notice.isIOS
                colors: notice.colors
                label: notice.actionLabel
                onPressed: notice.onAction
            }
        }
    }
}
