import QtQuick
import OrvexDeck

// The confirmation a tool call waits for: the engine's prompt, "取消" and "烧录" (the
// engine asks only before flashing a board).
Rectangle {
    id: row

    property string prompt
    property var onApprove: null
    property var onReject: null

    objectName: "agent-tool-confirm-row"
    implicitHeight: content.implicitHeight + 20
    radius: 7
    color: OrvexTheme.palette.warningBackground
    border.width: 1
    border.color: OrvexTheme.palette.warningBorder

    Column {
        id: content
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 8
        Row {
            width: parent.width
            spacing: 8
            Text {
                font.family: OrvexIcons.family
                font.pixelSize: 16
                text: OrvexIcons.glyph(0xE1B4)
                color: OrvexTheme.palette.warning
            }
            Text {
                objectName: "agent-tool-confirm-prompt"
                width: parent.width - 24
                text: row.prompt
                wrapMode: Text.Wrap
                font.pixelSize: 13
                lineHeight: 1.45
                color: OrvexTheme.palette.textPrimary
            }
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            OrvexActionButton {
                objectName: "agent-tool-confirm-reject"
                label: "取消"
                role: OrvexActionRole.Secondary
                appearance: OrvexActionAppearance.Plain
                minHeight: 30
                onPressed: typeof row.onReject === "function" ? () => row.onReject() : null
            }
            WorkbenchPillButton {
                objectName: "agent-tool-confirm-approve"
                label: "烧录"
                icon: 0xE1B4
                onPressed: typeof row.onApprove === "function" ? () => row.onApprove() : null
            }
        }
    }
}
