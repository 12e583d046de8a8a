import QtQuick
import OrvexDeck

// The agent section's header: the conversation's title over the connection's status,
// and the new-conversation, history, settings and clear buttons.
Item {
    id: header

    property bool isIOS: false
    property QtObject colors: null
    property MobileAgentPanelController controller: null

    implicitHeight: 46

    Column {
        x: 14
        width: parent.width - x - buttons.width - 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1
        Text {
            objectName: "mobile-agent-title"
            width: parent.width
            text: header.controller.title
            font.pixelSize: 16
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
            color: header.colors.label
        }
        Text {
            objectName: "mobile-agent-status"
            width: parent.width
            text: header.controller.statusLine
            font.pixelSize: 11
            elide: Text.ElideRight
            color: header.colors.secondary
        }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        MobileAgentIconButton {
            objectName: "mobile-agent-new"
            isIOS: header.isIOS
            colors: header.colors
            icon: 0xE40C // message-square-plus
            label: "新对话"
            onPressed: header.controller.running ? null : () => header.controller.createConversation()
        }
        MobileAgentIconButton {
            objectName: "mobile-agent-history"
            isIOS: header.isIOS
            colors: header.colors
            icon: 0xE1F5 // history
            label: "历史记录"
            selected: header.controller.showHistory
            onPressed: () => header.controller.toggleHistory()
        }
        MobileAgentIconButton {
            objectName: "mobile-agent-settings"
            isIOS: header.isIOS
            colors: header.colors
            icon: 0xE154 // settings
            label: "设置"
            onPressed: () => header.controller.openSettings()
        }
        MobileAgentIconButton {
            objectName: "mobile-agent-clear"
            isIOS: header.isIOS
            colors: header.colors
            icon: 0xE28F // eraser
            label: "清空对话"
            onPressed: header.controller.running ? null : () => header.controller.clearConversation()
        }
    }
}
