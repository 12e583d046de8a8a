import QtQuick
import OrvexDeck

// The frame of the account window's edit dialogs: a kit dialog with the error line
// (and the password dialog's notice) under the fields and the actions "取消" and
// "保存". While saving, the actions are disabled and "保存" shows its spinner. The
// dialog closes itself when the controller reports it finished.
OrvexDialog {
    id: dialog

    required property AccountWindowController account
    property Component fields: null
    property var onSave: null

    Connections {
        target: dialog.account
        function onDialogFinished(changed) { OrvexModalRoute.close(changed) }
    }
    Component.onCompleted: account.beginDialog()

    body: Component {
        Column {
            width: parent ? parent.width : 0
            spacing: 10
            Loader {
                width: parent.width
                sourceComponent: dialog.fields
            }
            Text {
                objectName: "account-dialog-notice"
                visible: dialog.account.dialogNotice.length > 0
                width: parent.width
                wrapMode: Text.Wrap
                text: dialog.account.dialogNotice
                color: "#2E9E5B"
                font: OrvexTextStyles.style(12.5, Font.Normal).font
            }
            Text {
                objectName: "account-dialog-error"
                visible: dialog.account.dialogError.length > 0
                width: parent.width
                wrapMode: Text.Wrap
                text: dialog.account.dialogError
                color: OrvexTheme.colors.danger
                font: OrvexTextStyles.style(12.5, Font.Normal).font
            }
        }
    }
    actions: [
        OrvexDialogAction {
            objectName: "account-dialog-cancel"
            label: "取消"
            role: OrvexActionRole.Secondary
            onPressed: dialog.account.dialogSaving ? null : () => OrvexModalRoute.close(false)
        },
        OrvexDialogAction {
            objectName: "account-dialog-save"
            label: "保存"
            role: OrvexActionRole.Primary
            busy: dialog.account.dialogSaving
            onPressed: dialog.account.dialogSaving ? null : dialog.onSave
        }
    ]
}
