import QtQuick
import OrvexDeck

// The Android look's rename dialog: "修改用户名" with one field "新的用户名" (focused at
// once, starting with the shown name), the error line under it, "取消" and "保存". Saving
// (also from the keyboard) trims the name and closes with it when it is 2 to 32 UTF-16
// units long; otherwise the error shows and the dialog stays. A tap outside closes it
// without a name.
Item {
    id: dialog

    property string initialName
    property AccountWindowController account: null
    property string error

    objectName: "mobile-username-dialog"
    anchors.fill: parent

    QtObject {
        id: form
        property string name: dialog.initialName
    }

    function submit() {
        const name = form.name.trim()
        const refusal = dialog.account ? dialog.account.mobileUsernameError(name) : ""
        if (refusal.length > 0) {
            dialog.error = refusal
            return
        }
        OrvexModalRoute.close(name)
    }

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
                text: "修改用户名"
                font.pixelSize: 24
                color: MobileTheme.material.scheme.onSurface
            }
            MobileTextField {
                id: field
                objectName: "mobile-account-username-field"
                width: parent.width
                owner: form
                textKey: "name"
                label: "新的用户名"
                icon: 0xE19F // user
                enterKey: Qt.EnterKeyDone
                onSubmitted: () => dialog.submit()
                Component.onCompleted: focusInput()
            }
            Text {
                objectName: "mobile-account-username-error"
                width: parent.width
                visible: dialog.error.length > 0
                text: dialog.error
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: MobileTheme.material.scheme.error
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                MobileTextButton {
                    objectName: "mobile-account-username-cancel"
                    label: "取消"
                    onPressed: () => OrvexModalRoute.close()
                }
                MobileFilledButton {
                    objectName: "mobile-account-username-save"
                    width: 96
                    implicitHeight: 40
                    label: "保存"
                    onPressed: () => dialog.submit()
                }
            }
        }
    }
}
