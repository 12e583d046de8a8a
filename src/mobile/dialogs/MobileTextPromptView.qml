import QtQuick
import OrvexDeck

// The in-app iOS prompt: an alert with the title, 12 points below it one line of text
// (focused at once, every character shown as "•" when obscured) and the buttons "取消"
// (closes with none) and the confirm label, the default, which closes with the text
// exactly as typed. Return in the field does not confirm.
Item {
    id: prompt

    property string title
    property string placeholder
    property string confirmLabel
    property string initialText
    property bool obscureText: false
    property string fieldKey: "mobile-text-prompt-field"
    property string confirmKey: "mobile-text-prompt-confirm"

    objectName: "mobile-text-prompt"
    anchors.fill: parent

    OrvexPlainTextEditingController {
        id: editing
        Component.onCompleted: text = prompt.initialText
    }

    Rectangle {
        anchors.centerIn: parent
        width: 270
        height: body.height
        radius: 14
        clip: true
        color: MobileTheme.ios.secondarySystemBackground

        MouseArea { anchors.fill: parent }

        Column {
            id: body
            width: parent.width

            Column {
                width: parent.width
                topPadding: 19
                bottomPadding: 16
                Text {
                    width: parent.width
                    leftPadding: 16
                    rightPadding: 16
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: prompt.title
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                    color: MobileTheme.ios.label
                }
                Item { width: 1; height: 12 }
                Rectangle {
                    x: 16
                    width: parent.width - 32
                    height: 30
                    radius: 7
                    color: MobileTheme.ios.systemBackground
                    border.width: 1
                    border.color: MobileTheme.ios.separator
                    Text {
                        anchors.fill: field
                        verticalAlignment: Text.AlignVCenter
                        visible: field.text.length === 0 && field.preeditText.length === 0
                        text: prompt.placeholder
                        font.pixelSize: 15
                        color: MobileTheme.ios.tertiaryLabel
                        elide: Text.ElideRight
                    }
                    TextInput {
                        id: field
                        objectName: prompt.fieldKey
                        anchors.fill: parent
                        anchors.leftMargin: 7
                        anchors.rightMargin: 7
                        verticalAlignment: TextInput.AlignVCenter
                        clip: true
                        font.pixelSize: 15
                        color: MobileTheme.ios.label
                        selectByMouse: true
                        echoMode: prompt.obscureText ? TextInput.Password : TextInput.Normal
                        passwordCharacter: "•"
                        passwordMaskDelay: 0
                        inputMethodHints: prompt.obscureText
                            ? Qt.ImhNoPredictiveText | Qt.ImhSensitiveData | Qt.ImhHiddenText | Qt.ImhNoAutoUppercase
                            : Qt.ImhNone
                        // Focused with the cursor after the initial text, as the system's prompt.
                        Component.onCompleted: {
                            forceActiveFocus()
                            Qt.callLater(() => field.cursorPosition = field.text.length)
                        }
                        // Return is the keyboard's, not a confirmation.
                        Keys.onReturnPressed: event => event.accepted = true
                        Keys.onEnterPressed: event => event.accepted = true
                    }
                    OrvexTextInputSync {
                        input: field
                        controller: editing
                    }
                }
            }
            Rectangle { width: parent.width; height: 1; color: MobileTheme.ios.separator }
            Row {
                width: parent.width
                MobileDialogButton {
                    objectName: "mobile-text-prompt-cancel"
                    width: (parent.width - 1) / 2
                    height: 44
                    label: "取消"
                    onPressed: () => OrvexModalRoute.close()
                }
                Rectangle { width: 1; height: 44; color: MobileTheme.ios.separator }
                MobileDialogButton {
                    objectName: prompt.confirmKey
                    width: (parent.width - 1) / 2
                    height: 44
                    isDefault: true
                    label: prompt.confirmLabel
                    onPressed: () => OrvexModalRoute.close(editing.text)
                }
            }
        }
    }
}
