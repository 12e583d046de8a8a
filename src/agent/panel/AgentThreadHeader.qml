import QtQuick
import OrvexDeck

// The band above the conversation: its title, cut to one line, and the toggle of the
// conversation list.
Item {
    id: header

    property string title
    property bool conversationPanelOpen: false
    property var onToggleConversations: null

    objectName: "agent-thread-header"
    implicitHeight: 50

    Text {
        objectName: "agent-thread-title"
        x: 18
        y: 6
        width: Math.max(0, historyBox.x - 12 - x)
        height: 44
        verticalAlignment: Text.AlignVCenter
        text: header.title
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 15
        font.bold: true
        color: OrvexTheme.palette.textPrimary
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
