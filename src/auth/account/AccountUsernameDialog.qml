import QtQuick
import OrvexDeck

// "修改用户名": one field starting with the shown name; Enter saves.
AccountEditDialog {
    id: dialog

    titleText: "修改用户名"
    maxWidth: 380
    onSave: () => account.saveUsername(editing.text)

    OrvexPlainTextEditingController {
        id: editing
        Component.onCompleted: text = dialog.account.shownName
    }
    fields: Component {
        OrvexTextField {
            objectName: "account-username-field"
            inputKey: "account-username-field-input"
            label: "用户名"
            controller: editing
            autofocus: true
            minHeight: 44
            enabled: !dialog.account.dialogSaving
            onSubmitted: text => dialog.account.saveUsername(text)
        }
    }
}
