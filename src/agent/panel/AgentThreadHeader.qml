import QtQuick
import OrvexDeck

// The band above the conversation: its title, cut to one line, and at its right the
// toggles of a board session's workspace and firmware cards and of the conversation list.
Item {
    id: header

    property string title
    property bool conversationPanelOpen: false
    property var onToggleConversations: null
    // Only a board session has these two cards.
    property bool boardSession: false
    property bool workspacePanelOpen: false
    property bool firmwarePanelOpen: false
    property int firmwareCount: 0
    property var onToggleWorkspace: null
    property var onToggleFirmware: null

    objectName: "agent-thread-header"
    implicitHeight: 50

    Text {
        objectName: "agent-thread-title"
        x: 18
        y: 6
        width: Math.max(0, toggles.x - 12 - x)
        height: 44
        verticalAlignment: Text.AlignVCenter
        text: header.title
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 15
        font.bold: true
        color: OrvexTheme.palette.textPrimary
    }

    Row {
        id: toggles
        x: header.width - 18 - width
        y: 6 + (44 - height) / 2
        spacing: 4
        OrvexIconButton {
            objectName: "agent-workspace-toggle"
            visible: header.boardSession
            size: 28
            icon: 0xE0D7 // folder
            iconSize: 16
            tooltip: "工作区"
            selected: header.workspacePanelOpen
            onPressed: header.onToggleWorkspace
        }
        OrvexIconButton {
            objectName: "agent-firmware-toggle"
            visible: header.boardSession
            size: 28
            icon: 0xE0F0 // cpu
            iconSize: 16
            tooltip: header.firmwareCount >= 1 ? "固件（" + header.firmwareCount + "）" : "固件"
            selected: header.firmwarePanelOpen
            onPressed: header.onToggleFirmware
        }
        Item { width: historyBox.width; height: historyBox.height }
    }

    Item {
        id: historyBox
        objectName: "agent-conversation-button"
        x: header.width - 18 - width
        y: 6 + (44 - height) / 2
        width: 28
        height: 28
        OrvexIconButton {
            objectName: "agent-conversation-history"
            anchors.fill: parent
            size: 28
            icon: 0xE1F5 // history
            iconSize: 16
            tooltip: "对话列表"
            selected: header.conversationPanelOpen
            onPressed: header.onToggleConversations
        }
    }
}
