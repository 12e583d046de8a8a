import QtQuick
import OrvexDeck

// The message area of an empty conversation: the invitation under the resting strands,
// or, when the device could not be reached, why and a retry.
Item {
    id: empty

    required property AgentPanelController controller
    property bool listening: false
    property real voiceLevel: 0
    // The large strands of the empty conversation, where a first message's flight starts.
    property Item strandsItem: null

    readonly property bool failed: controller.connectionStage === 3

    objectName: "agent-empty-state"

    Column {
        objectName: "agent-connection-failed"
        visible: empty.failed
        anchors.centerIn: parent
        width: Math.min(460, empty.width) - 36
        spacing: 8

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            font.family: OrvexIcons.family
            font.pixelSize: 28
            text: OrvexIcons.glyph(0xE077) // circle-alert
            color: OrvexTheme.palette.danger
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "设备连接失败"
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: OrvexTheme.palette.textPrimary
        }
        Text {
            objectName: "agent-connection-error"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: empty.controller.connectionFailureText
            font.pixelSize: 12
            lineHeight: 1.5
            color: OrvexTheme.palette.textTertiary
        }
        Item { width: 1; height: 8 }
        WorkbenchPillButton {
            objectName: "agent-retry-connection"
            anchors.horizontalCenter: parent.horizontalCenter
            label: "重试连接"
            icon: 0xE145 // refresh-cw
            variant: WorkbenchPillVariant.Neutral
            onPressed: () => empty.controller.retryConnection()
        }
    }

    Column {
        objectName: "agent-empty-invitation"
        visible: !empty.failed
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: -48
        width: Math.min(460, empty.width - 36)
        spacing: 4

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(300, parent.width)
            height: 150
            AgentVoiceReactiveStrands {
                id: emptyStrands
                objectName: "agent-empty-strands"
                anchors.fill: parent
                // Kept while a flight carries the strands, only not drawn.
                opacity: empty.controller.choreography.strandsInFlight ? 0 : 1
                Component.onCompleted: empty.strandsItem = emptyStrands
                listening: empty.listening
                level: empty.voiceLevel
                energy: 0
                sizeFactor: 1.5
                spread: 22
            }
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: empty.controller.emptyInvitation
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: OrvexTheme.palette.textPrimary
        }
        Text {
            visible: text.length > 0
            topPadding: 4
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: empty.controller.emptyHint
            font.pixelSize: 12
            lineHeight: 1.5
            color: OrvexTheme.palette.textTertiary
        }
    }
}
