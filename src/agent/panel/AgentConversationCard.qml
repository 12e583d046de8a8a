import QtQuick
import OrvexDeck

// The side rail's conversation card: "对话" with the working-folder, new-conversation
// and close buttons over the conversations, newest first. A row opens its conversation
// (not the current one) and has its delete button; nothing starts while a turn runs.
Item {
    id: card

    required property AgentConversationListController controller
    property var onClose: null

    objectName: "agent-conversation-panel"

    OrvexBoxShadow {
        anchors.fill: surface
        boxRadius: 14
        blurRadius: 18
        offsetY: 8
        color: Qt.rgba(0, 0, 0, 0.28)
    }

    Rectangle {
        id: surface
        anchors.fill: parent
        radius: 14
        color: OrvexTheme.palette.surface
        border.width: 1
        border.color: OrvexTheme.palette.border
        clip: true

        Item {
            id: header
            width: parent.width
            height: 46

            Text {
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                text: "对话"
                font: OrvexTextStyles.style(13.5, Font.Bold).font
                color: OrvexTheme.palette.textPrimary
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                OrvexIconButton {
                    objectName: "agent-workspace-button"
                    size: 26
                    icon: 0xE0D7 // folder
                    iconSize: 14
                    tooltip: "工作区目录"
                    visible: !card.controller.hasDirectory
                    onPressed: card.controller.canChangeWorkspace ? () => card.controller.requestWorkspace() : null
                }
                OrvexIconButton {
                    objectName: "agent-new-conversation"
                    size: 26
                    icon: 0xE13D // plus
                    iconSize: 15
                    tooltip: "新建对话"
                    onPressed: card.controller.busy ? null : () => card.controller.requestNew()
                }
                OrvexIconButton {
                    objectName: "agent-conversation-close"
                    size: 26
                    icon: 0xE1B2 // x
                    iconSize: 14
                    tooltip: "收起"
                    onPressed: () => { if (typeof card.onClose === "function") card.onClose() }
                }
            }
        }

        Rectangle {
            id: divider
            y: header.height
            width: parent.width
            height: 1
            color: OrvexTheme.palette.separator
        }

        Text {
            objectName: "agent-conversation-empty"
            visible: card.controller.items.length === 0
            x: 18
            y: divider.y + 1 + 18
            width: parent.width - 36
            height: parent.height - y - 18
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            text: "还没有其他对话。\n点上面的加号开一个新的。"
            font: OrvexTextStyles.style(12.5, Font.Normal).font
            lineHeight: 1.6
            color: OrvexTheme.palette.textTertiary
        }

        ListView {
            id: rows
            objectName: "agent-conversation-rows"
            visible: card.controller.items.length > 0
            y: divider.y + 1
            width: parent.width
            height: parent.height - y
            topMargin: 8
            bottomMargin: 8
            leftMargin: 8
            rightMargin: 8
            spacing: 4
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: card.controller.items
            delegate: Rectangle {
                id: row
                required property var modelData
                readonly property bool current: modelData.current
                width: rows.width - 16
                height: 56
                radius: 10
                color: current ? OrvexTheme.colors.selectedFill : OrvexTheme.colors.backgroundRaised
                border.width: 1
                border.color: current ? Qt.rgba(OrvexTheme.palette.accent.r, OrvexTheme.palette.accent.g,
                                                OrvexTheme.palette.accent.b, 0.4)
                                      : OrvexTheme.palette.border

                OrvexTapTarget {
                    objectName: "agent-conversation-" + row.modelData.id
                    width: deleteButton.x - 2
                    height: parent.height
                    semanticLabel: row.modelData.title
                    pressedScale: 1
                    onTap: card.controller.busy || row.current ? null : () => card.controller.requestOpen(row.modelData.id)
                    Column {
                        x: 12
                        y: 9
                        width: parent.width - 16
                        spacing: 4
                        Text {
                            width: parent.width
                            text: row.modelData.title
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font: OrvexTextStyles.style(12.5, row.current ? Font.Bold : Font.DemiBold).font
                            color: OrvexTheme.palette.textPrimary
                        }
                        Text {
                            objectName: "agent-conversation-detail-" + row.modelData.id
                            width: parent.width
                            text: row.modelData.detail
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.pixelSize: 11
                            color: OrvexTheme.palette.textTertiary
                        }
                    }
                }
                OrvexIconButton {
                    id: deleteButton
                    objectName: "agent-conversation-delete-" + row.modelData.id
                    x: parent.width - width - 6
                    anchors.verticalCenter: parent.verticalCenter
                    size: 22
                    icon: 0xE18E // trash-2
                    iconSize: 13
                    destructive: true
                    tooltip: "删除对话"
                    onPressed: card.controller.busy ? null : () => card.controller.requestDelete(row.modelData.id)
                }
            }
        }
    }
}
