import QtQuick
import OrvexDeck

// The timeline: a spinner while the device connects and nothing is stored yet, the
// messages as bubbles (with the working line between the user's message and the turn's
// first output), or the empty state with its retry button after a failed connection.
// While a turn runs the list follows its end after each change's frame.
Item {
    id: messages

    property bool isIOS: false
    property QtObject colors: null
    property MobileAgentPanelController controller: null

    objectName: "mobile-agent-messages"

    MobileActivityIndicator {
        objectName: "mobile-agent-spinner"
        anchors.centerIn: parent
        visible: messages.controller.showSpinner
        isIOS: messages.isIOS
        strokeWidth: 2.2
    }

    Column {
        objectName: "mobile-agent-empty"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: !messages.controller.hasMessages && !messages.controller.showSpinner
        spacing: 10
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            font.family: OrvexIcons.family
            font.pixelSize: 30
            text: OrvexIcons.glyph(0xE412) // sparkles
            color: messages.colors.secondary
        }
        Text {
            objectName: "mobile-agent-empty-text"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: messages.controller.emptyText
            font.pixelSize: 14
            color: messages.colors.secondary
        }
        MobileAgentInlineTextButton {
            objectName: "mobile-agent-retry"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: messages.controller.showRetry
            isIOS: messages.isIOS
            colors: messages.colors
            label: "重试连接"
            onPressed: () => messages.controller.retryConnection()
        }
    }

    ListView {
        id: list
        objectName: "mobile-agent-message-list"
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        visible: messages.controller.hasMessages
        clip: true
        topMargin: 6
        bottomMargin: 10
        model: messages.controller.timeline
        reuseItems: false
        cacheBuffer: 600
        delegate: MobileAgentMessageTile {
            width: list.width
            colors: messages.colors
            onOpenLink: link => messages.controller.openLink(link)
        }
        footer: Item {
            width: list.width
            height: messages.controller.showWorking ? working.height : 0
            Row {
                id: working
                objectName: "mobile-agent-working"
                visible: messages.controller.showWorking
                height: 22
                spacing: 8
                MobileActivityIndicator {
                    anchors.verticalCenter: parent.verticalCenter
                    isIOS: messages.isIOS
                    implicitWidth: messages.isIOS ? 16 : 15
                    strokeWidth: 1.8
                    color: messages.colors.secondary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "正在处理…"
                    font.pixelSize: 12
                    color: messages.colors.secondary
                }
            }
        }
    }

    // The list moves to its end once the change's frame is drawn, at once when the
    // platform asks for no animations.
    Connections {
        target: messages.controller
        function onFollowRequested() { follow.restart() }
    }
    Timer {
        id: follow
        interval: 0
        onTriggered: {
            if (!list.visible || !messages.controller.running)
                return
            const end = Math.max(list.originY - list.topMargin, list.contentHeight + list.originY + list.bottomMargin - list.height)
            if (OrvexPageMotion.animationsDisabled) {
                list.contentY = end
            } else {
                scroll.to = end
                scroll.restart()
            }
        }
    }
    NumberAnimation {
        id: scroll
        target: list
        property: "contentY"
        duration: 160
        easing.type: Easing.OutQuad
    }
}
