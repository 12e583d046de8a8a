import QtQuick
import OrvexDeck

// A robot's tool waiting for the user's approval: its prompt, "拒绝" and "允许".
Rectangle {
    id: card

    required property AgentPanelController controller

    objectName: "agent-approval-card"
    implicitHeight: Math.max(52, prompt.implicitHeight + 24)
    radius: 12
    color: OrvexTheme.palette.warningBackground
    border.width: 1
    border.color: OrvexTheme.palette.warningBorder

    Text {
        id: glyph
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        font.family: OrvexIcons.family
        font.pixelSize: 19
        text: OrvexIcons.glyph(0xE1FF)
        color: OrvexTheme.palette.warning
    }
    Text {
        id: prompt
        objectName: "agent-approval-prompt"
        anchors.left: glyph.right
        anchors.leftMargin: 10
        anchors.right: buttons.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: card.controller.approvalPrompt
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        font.pixelSize: 13
        color: OrvexTheme.palette.textPrimary
    }
    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        OrvexActionButton {
            objectName: "agent-approval-reject"
            label: "拒绝"
            role: OrvexActionRole.Secondary
            appearance: OrvexActionAppearance.Plain
            minHeight: 30
            onPressed: () => card.controller.reject()
        }
        WorkbenchPillButton {
            objectName: "agent-approval-approve"
            label: "允许"
            icon: 0xE06C
            onPressed: () => card.controller.approve()
        }
    }
}
