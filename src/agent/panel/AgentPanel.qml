import QtQuick
import OrvexDeck

// The agent's chat screen for one session: the conversation title, the timeline of the
// conversation (or, while it is empty, the resting strands) and the composer at its foot.
Rectangle {
    id: panel

    property QtObject session: null
    readonly property bool listening: composerHost.controller !== null && composerHost.controller.listening
    readonly property real voiceLevel: composerHost.controller ? composerHost.controller.voiceLevel : 0

    objectName: "agent-panel"
    color: OrvexTheme.palette.canvas

    Text {
        id: title
        objectName: "agent-thread-title"
        x: 18
        y: 6
        width: parent.width - 36
        height: 44
        verticalAlignment: Text.AlignVCenter
        text: panel.session ? panel.session.activeConversationTitle : ""
        elide: Text.ElideRight
        font.pixelSize: 15
        font.bold: true
        color: OrvexTheme.palette.textPrimary
    }

    AgentTimeline {
        anchors.top: title.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: timelineHasRows
        readonly property bool timelineHasRows: model.groupCount > 0
        session: panel.session
        listening: panel.listening
        voiceLevel: panel.voiceLevel
    }

    AgentComposerHost {
        id: composerHost
        session: panel.session
    }

    // Files dropped anywhere on the panel go to the composer's attachments.
    DropArea {
        anchors.fill: parent
        onEntered: drag => drag.accept(Qt.CopyAction)
        onDropped: drop => {
            if (composerHost.controller && drop.hasUrls && composerHost.controller.acceptsDrop())
                composerHost.controller.requestDrop(drop.urls)
        }
    }

    AgentComposer {
        id: composer
        objectName: "agent-composer"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: implicitHeight
        z: 1
        controller: composerHost.controller
    }

    AgentVoiceReactiveStrands {
        objectName: "agent-empty-strands"
        visible: panel.session !== null && panel.session.messageList.length === 0
        anchors.centerIn: parent
        width: Math.min(300, parent.width - 40)
        height: 150
        listening: panel.listening
        level: panel.voiceLevel
        energy: 0
        sizeFactor: 1.5
        spread: 22
    }
}
