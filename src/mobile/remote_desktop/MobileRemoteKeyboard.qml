import QtQuick
import OrvexDeck

// The keyboard row under the remote desktop: a one-line field whose text is typed into
// the desktop as a whole, the send and close buttons, then the latches Ctrl, Alt and
// Shift and the keys a soft keyboard lacks. A new row starts empty and unlatched; the
// field takes the focus once the row has been drawn, so the soft keyboard opens.
Rectangle {
    id: row

    property bool isIOS: false
    // The RFB client the keys go to (any object that is an RfbInputSink).
    property QtObject client: null
    property var onClose: null

    // The keys after the latches: label and X keysym.
    readonly property var keys: [
        { label: "Esc", keysym: MobileRemoteKeySender.Escape },
        { label: "Tab", keysym: MobileRemoteKeySender.Tab },
        { label: "Enter", keysym: MobileRemoteKeySender.Return },
        { label: "⌫", keysym: MobileRemoteKeySender.BackSpace }
    ]
    readonly property var latches: [
        { label: "Ctrl", latch: MobileRemoteKeySender.Ctrl },
        { label: "Alt", latch: MobileRemoteKeySender.Alt },
        { label: "Shift", latch: MobileRemoteKeySender.Shift }
    ]
    readonly property alias sender: sender
    readonly property alias input: editor

    function sendText() {
        if (sender.sendText(editor.text))
            editor.clear()
    }
    function isLatched(latch) {
        return latch === MobileRemoteKeySender.Ctrl ? sender.ctrl
             : latch === MobileRemoteKeySender.Alt ? sender.alt : sender.shift
    }

    implicitHeight: column.implicitHeight + 16
    color: row.isIOS ? MobileTheme.ios.secondarySystemBackground : MobileTheme.material.scheme.surfaceContainer

    MobileRemoteKeySender {
        id: sender
        client: row.client
    }

    Rectangle {
        width: parent.width
        height: 1
        color: row.isIOS ? MobileTheme.ios.separator : MobileTheme.material.scheme.outlineVariant
    }

    Column {
        id: column
        x: 10
        y: 8
        width: parent.width - 20
        spacing: 6

        Row {
            width: parent.width
            spacing: 6
            Rectangle {
                id: field
                width: parent.width - 6 - sendButton.width - closeButton.width
                height: 40
                radius: row.isIOS ? 10 : 12
                color: row.isIOS ? MobileTheme.ios.tertiarySystemFill : MobileTheme.material.inputFill
                border.width: row.isIOS ? 0 : (editor.activeFocus ? 1.5 : 1)
                border.color: editor.activeFocus ? MobileTheme.material.inputFocusedBorder : MobileTheme.material.inputBorder
                Text {
                    x: editor.x
                    anchors.verticalCenter: parent.verticalCenter
                    visible: editor.text.length === 0 && editor.preeditText.length === 0
                    text: "输入文字"
                    font.pixelSize: 16
                    color: row.isIOS ? MobileTheme.ios.tertiaryLabel : MobileTheme.material.scheme.onSurfaceVariant
                }
                TextInput {
                    id: editor
                    objectName: "mobile-remote-keyboard-input"
                    x: 12
                    width: parent.width - 24
                    anchors.verticalCenter: parent.verticalCenter
                    clip: true
                    font.pixelSize: 16
                    color: row.isIOS ? MobileTheme.ios.label : MobileTheme.material.scheme.onSurface
                    selectByMouse: true
                    inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                    EnterKey.type: Qt.EnterKeySend
                    // The field's own send action types the text, never a Return.
                    Keys.onReturnPressed: event => { row.sendText(); event.accepted = true }
                    Keys.onEnterPressed: event => { row.sendText(); event.accepted = true }
                }
            }
            OrvexTapTarget {
                id: sendButton
                objectName: "mobile-remote-keyboard-send"
                width: 40
                height: 40
                borderRadius: 20
                semanticLabel: "发送"
                onTap: () => row.sendText()
                Text {
                    anchors.centerIn: parent
                    font.family: OrvexIcons.family
                    font.pixelSize: 24
                    text: OrvexIcons.glyph(row.isIOS ? 0xE07B : 0xE152) // circle-arrow-up, send
                    color: row.isIOS ? MobileTheme.ios.systemBlue : MobileTheme.material.scheme.primary
                }
            }
            OrvexTapTarget {
                id: closeButton
                objectName: "mobile-remote-keyboard-close"
                width: 40
                height: 40
                borderRadius: 20
                semanticLabel: "收起键盘"
                onTap: () => { if (typeof row.onClose === "function") row.onClose() }
                Text {
                    anchors.centerIn: parent
                    font.family: OrvexIcons.family
                    font.pixelSize: 22
                    text: OrvexIcons.glyph(0xE5DE) // keyboard-off
                    color: row.isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.scheme.onSurfaceVariant
                }
            }
        }

        Flickable {
            objectName: "mobile-remote-keyboard-keys"
            width: parent.width
            height: keyRow.height
            contentWidth: keyRow.width
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Row {
                id: keyRow
                Repeater {
                    model: row.latches
                    delegate: Item {
                        required property var modelData
                        width: latchButton.width + 6
                        height: latchButton.height
                        MobileRemoteKeyButton {
                            id: latchButton
                            objectName: "mobile-remote-key-" + modelData.label
                            isIOS: row.isIOS
                            label: modelData.label
                            latch: true
                            latched: row.isLatched(modelData.latch)
                            onPressed: () => sender.toggleLatch(modelData.latch)
                        }
                    }
                }
                Repeater {
                    model: row.keys
                    delegate: Item {
                        required property var modelData
                        width: keyButton.width + 6
                        height: keyButton.height
                        MobileRemoteKeyButton {
                            id: keyButton
                            objectName: "mobile-remote-key-" + modelData.label
                            isIOS: row.isIOS
                            label: modelData.label
                            onPressed: () => sender.pressKey(modelData.keysym)
                        }
                    }
                }
            }
        }
    }

    // Once the row has been laid out and drawn (the next turn of the event loop), while
    // it is still shown.
    Component.onCompleted: focusTimer.start()
    Timer {
        id: focusTimer
        interval: 0
        onTriggered: if (row.visible) editor.forceActiveFocus()
    }
}
