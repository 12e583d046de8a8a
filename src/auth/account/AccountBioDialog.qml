import QtQuick
import OrvexDeck

// "编辑简介": a multi-line field of at most 200 characters starting with the bio.
AccountEditDialog {
    id: dialog

    titleText: "编辑简介"
    maxWidth: 380
    onSave: () => account.saveBio(editing.text)

    OrvexPlainTextEditingController {
        id: editing
        Component.onCompleted: text = dialog.account.bio
    }
    fields: Component {
        Column {
            spacing: 6
            Text {
                text: "简介"
                color: OrvexTheme.colors.textSecondary
                font.pixelSize: 12
            }
            OrvexTextField {
                objectName: "profile-bio-field"
                inputKey: "profile-bio-field-input"
                width: parent ? parent.width : 0
                controller: editing
                hintText: "一句话介绍自己，会显示在你的用户卡片上。"
                autofocus: true
                minLines: 3
                maxLines: 4
                maxLength: 200
                enabled: !dialog.account.dialogSaving
            }
        }
    }
}
