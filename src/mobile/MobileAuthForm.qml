import QtQuick
import OrvexDeck

// The fields of one sign-in mode over the sign-in controller's texts: login (account,
// password), register (user name, e-mail, code with its send button, password) and
// passwordReset (e-mail, code with its send button, new password). The action key moves
// to the next field, and on the last one submits. Password fields carry the eye button
// that shows or hides every password field.
Column {
    id: form

    property bool isIOS: false
    property OrvexLoginController login: null
    property int mode: AuthMode.Login

    readonly property real fieldHeight: isIOS ? 50 : 56
    readonly property var fields: mode === AuthMode.Login
        ? [
            { key: "mobile-login-account", text: "account", label: "邮箱或用户名", icon: 0xE19F },
            { key: "mobile-login-password", text: "password", label: "密码", icon: 0xE10B, password: true },
        ]
        : mode === AuthMode.Register
        ? [
            { key: "mobile-register-username", text: "registerUsername", label: "用户名", icon: 0xE1A2 },
            { key: "mobile-register-email", text: "registerEmail", label: "邮箱", icon: 0xE10F, email: true },
            { key: "mobile-register-code", text: "registerCode", label: "验证码", icon: 0xE0EF, code: true },
            { key: "mobile-register-password", text: "password", label: "密码（至少 8 位）", icon: 0xE10B, password: true },
        ]
        : [
            { key: "mobile-reset-email", text: "resetEmail", label: "注册邮箱", icon: 0xE10F, email: true },
            { key: "mobile-reset-code", text: "resetCode", label: "验证码", icon: 0xE0EF, code: true },
            { key: "mobile-reset-password", text: "newPassword", label: "新密码（至少 8 位）", icon: 0xE10B, password: true },
        ]

    // The fields' total height for a mode, so the screen can size the cross-fade.
    function heightFor(count) { return count * fieldHeight + Math.max(0, count - 1) * spacing }

    spacing: 12

    Repeater {
        id: rows
        model: form.fields
        delegate: Row {
            id: row
            required property int index
            required property var modelData
            readonly property MobileTextField textField: field
            width: form.width
            spacing: 10

            MobileTextField {
                id: field
                objectName: row.modelData.key
                width: row.width - (sendLoader.item ? sendLoader.width + row.spacing : 0)
                height: form.fieldHeight
                isIOS: form.isIOS
                owner: form.login
                textKey: row.modelData.text
                label: row.modelData.label
                icon: row.modelData.icon
                obscureText: row.modelData.password === true && form.login !== null && form.login.passwordHidden
                inputHints: row.modelData.email === true ? Qt.ImhEmailCharactersOnly
                          : row.modelData.code === true ? Qt.ImhDigitsOnly : Qt.ImhNone
                enterKey: row.index === form.fields.length - 1 ? Qt.EnterKeyDone : Qt.EnterKeyNext
                onSubmitted: () => {
                    if (row.index === form.fields.length - 1)
                        form.login.submitPrimary()
                    else
                        rows.itemAt(row.index + 1).textField.focusInput()
                }
                suffix: row.modelData.password === true ? eyeButton : null
            }
            Loader {
                id: sendLoader
                active: row.modelData.code === true
                sourceComponent: MobileTonalButton {
                    objectName: row.modelData.key + "-send"
                    height: form.fieldHeight
                    isIOS: form.isIOS
                    label: form.login && form.login.sendingCode ? "发送中" : "发送"
                    onPressed: form.login && !form.login.sendingCode ? () => form.login.sendCode() : null
                }
            }
        }
    }

    Component {
        id: eyeButton
        OrvexTapTarget {
            objectName: "mobile-password-eye"
            width: 40
            height: 40
            semanticLabel: form.login && form.login.passwordHidden ? "显示密码" : "隐藏密码"
            onTap: () => form.login.togglePasswordHidden()
            Text {
                width: 40
                height: 40
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.family: OrvexIcons.family
                font.pixelSize: 20
                // eye while hidden, eye-off while shown
                text: OrvexIcons.glyph(form.login && form.login.passwordHidden ? 0xE0BA : 0xE0BB)
                color: form.isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.scheme.onSurfaceVariant
            }
        }
    }
}
