import QtQuick
import OrvexDeck

// The Android look's name prompt: one field, focused at once with its initial text
// selected, "取消" and the confirm button; submitting the field confirms. It closes with
// the text as typed, or with nothing.
Item {
    id: dialog

    property string title
    property string confirmLabel
    property string hint
    property string initialText

    objectName: "mobile-code-name-dialog"
    anchors.fill: parent

    function submit() { OrvexModalRoute.close(field.text) }

    MouseArea { anchors.fill: parent; onClicked: OrvexModalRoute.close() }

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 560)
        height: body.height + 48
        radius: 28
        color: MobileTheme.material.scheme.surfaceContainer

        MouseArea { anchors.fill: parent }

        Column {
            id: body
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 16
            Text {
                text: dialog.title
                font.pixelSize: 22
                color: MobileTheme.material.scheme.onSurface
            }
            Rectangle {
                width: parent.width
                height: 48
                radius: 4
                color: "transparent"
                border.width: field.activeFocus ? 2 : 1
                border.color: field.activeFocus ? MobileTheme.material.scheme.primary
                                                : MobileTheme.material.scheme.outline
                TextInput {
                    id: field
                    objectName: "mobile-code-name-field"
                    anchors.fill: parent
                    anchors.leftMargin: 14
                    anchors.rightMargin: 14
                    verticalAlignment: TextInput.AlignVCenter
                    text: dialog.initialText
                    font.pixelSize: 16
                    color: MobileTheme.material.scheme.onSurface
                    selectionColor: MobileTheme.material.scheme.primaryContainer
                    selectByMouse: true
                    clip: true
                    onAccepted: dialog.submit()
                    Component.onCompleted: {
                        forceActiveFocus()
                        selectAll()
                    }
                    Text {
                        anchors.fill: parent
                        verticalAlignment: Text.AlignVCenter
                        visible: field.text.length === 0
                        text: dialog.hint
                        font.pixelSize: 16
                        color: MobileTheme.material.scheme.onSurfaceVariant
                    }
                }
            }
            Row {
                anchors.right: parent.right
                spacing: 4
                MobileTextButton {
                    objectName: "mobile-code-name-cancel"
                    label: "取消"
                    onPressed: () => OrvexModalRoute.close()
                }
                MobileTextButton {
                    objectName: "mobile-code-name-confirm"
                    label: dialog.confirmLabel
                    onPressed: () => dialog.submit()
                }
            }
        }
    }
}
