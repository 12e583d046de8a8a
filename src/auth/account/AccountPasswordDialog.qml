import QtQuick
import OrvexDeck

// "修改密码": the password changes with a code e-mailed to the account's address; the
// current password is not asked for.
AccountEditDialog {
    id: dialog

    titleText: "修改密码"
    maxWidth: 360
    onSave: () => account.changePassword(code.text, password.text, confirmation.text)

    OrvexPlainTextEditingController { id: code }
    OrvexPlainTextEditingController { id: password }
    OrvexPlainTextEditingController { id: confirmation }

    fields: Component {
        Column {
            spacing: 10
            readonly property bool canSend: !dialog.account.sendingCode && !dialog.account.dialogSaving
            OrvexTextField {
                objectName: "account-password-code-field"
                inputKey: "account-password-code-field-input"
                width: parent.width
                label: "邮箱验证码"
                controller: code
                keyboardType: Qt.ImhDigitsOnly
                minHeight: 44
                enabled: !dialog.account.dialogSaving
                suffix: Component {
                    OrvexActionButton {
                        objectName: "account-password-send-code"
                        role: OrvexActionRole.Secondary
                        appearance: OrvexActionAppearance.Plain
                        foregroundColor: OrvexTheme.colors.accent
                        disabledForegroundColor: OrvexTheme.colors.textTertiary
                        label: dialog.account.codeSent ? "重新发送" : "发送验证码"
                        onPressed: !dialog.account.sendingCode && !dialog.account.dialogSaving
                            ? () => dialog.account.sendPasswordCode() : null
                    }
                }
            }
            OrvexTextField {
                objectName: "account-new-password-field"
                inputKey: "account-new-password-field-input"
                width: parent.width
                label: "新密码"
                controller: password
                obscureText: true
                minHeight: 44
                enabled: !dialog.account.dialogSaving
            }
            OrvexTextField {
                objectName: "account-confirm-password-field"
                inputKey: "account-confirm-password-field-input"
                width: parent.width
                label: "确认新密码"
                controller: confirmation
                obscureText: true
                minHeight: 44
                enabled: !dialog.account.dialogSaving
                onSubmitted: () => dialog.onSave()
            }
        }
    }
}
