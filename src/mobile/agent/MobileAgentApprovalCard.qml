import QtQuick
import OrvexDeck

// The tool approval the turn waits for: the request's prompt with "拒绝" and "允许".
Item {
    id: card

    property bool isIOS: false
    property QtObject colors: null
    property MobileAgentPanelController controller: null

    objectName: "mobile-agent-approval-card"
    implicitHeight: visible ? box.height + 7 : 0

    Rectangle {
        id: box
        y: 7
        width: parent.width
        height: content.implicitHeight + 17
        radius: 11
        color: Qt.alpha(card.colors.warning, 0.10)
        border.width: 1
        border.color: Qt.alpha(card.colors.warning, 0.42)

        Column {
            id: content
            x: 10
            y: 9
            width: parent.width - 18
            spacing: 5
            Row {
                width: parent.width
                spacing: 7
                Text {
                    font.family: OrvexIcons.family
                    font.pixelSize: 18
                    text: OrvexIcons.glyph(0xE1FF) // shield-check
                    color: card.colors.warning
                }
                Text {
                    objectName: "mobile-agent-approval-prompt"
                    width: parent.width - 25
                    text: card.controller.approvalPrompt
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    color: card.colors.label
                }
            }
            Row {
                anchors.right: parent.right
                spacing: 6
                MobileAgentInlineTextButton {
                    objectName: "mobile-agent-reject"
                    anchors.verticalCenter: parent.verticalCenter
                    isIOS: card.isIOS
                    colors: card.colors
                    label: "拒绝"
                    onPressed: () => card.controller.reject()
                }
                MobileAgentFilledButton {
                    objectName: "mobile-agent-approve"
                    anchors.verticalCenter: parent.verticalCenter
                    colors: card.colors
                    label: "允许"
                    horizontalPadding: 14
                    onPressed: () => card.controller.approve()
                }
            }
        }
    }
}
