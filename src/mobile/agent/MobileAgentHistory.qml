import QtQuick
import OrvexDeck

// The stored conversations in place of the timeline, newest first: a tap switches to
// one (and hides the list), "删除" removes one at once. Both wait while a turn runs.
Item {
    id: history

    property bool isIOS: false
    property QtObject colors: null
    property MobileAgentPanelController controller: null

    objectName: "mobile-agent-history-list"

    Text {
        objectName: "mobile-agent-history-empty"
        anchors.centerIn: parent
        visible: history.controller.conversations.length === 0
        text: "暂无历史对话"
        font.pixelSize: 14
        color: history.colors.secondary
    }

    ListView {
        anchors.fill: parent
        anchors.margins: 12
        visible: history.controller.conversations.length > 0
        clip: true
        spacing: 8
        model: history.controller.conversations
        delegate: OrvexTapTarget {
            id: row
            required property var modelData
            objectName: "mobile-agent-history-row"
            width: ListView.view.width
            implicitHeight: texts.implicitHeight + 20
            semanticLabel: modelData.title
            borderRadius: 12
            pressedScale: 1
            pointerExitCancelsPress: true
            onTap: history.controller.running ? null : () => history.controller.selectConversation(row.modelData.id)

            Rectangle {
                anchors.fill: parent
                radius: 12
                color: row.modelData.active ? Qt.alpha(history.colors.lowContainer, 0.8) : history.colors.lowContainer
                border.width: 1
                border.color: row.modelData.active ? history.colors.accent : history.colors.separator
            }
            Column {
                id: texts
                x: 12
                y: 10
                width: parent.width - 24 - remove.width
                spacing: 3
                Text {
                    width: parent.width
                    text: row.modelData.title
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: history.colors.label
                }
                Text {
                    width: parent.width
                    text: row.modelData.preview
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: history.colors.secondary
                }
            }
            MobileAgentIconButton {
                id: remove
                objectName: "mobile-agent-history-delete"
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                isIOS: history.isIOS
                colors: history.colors
                icon: 0xE18E // trash-2
                label: "删除"
                onPressed: history.controller.running ? null : () => history.controller.deleteConversation(row.modelData.id)
            }
        }
    }
}
