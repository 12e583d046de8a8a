import QtQuick
import OrvexDeck

// The device's user name and password, typed by the user after the default login
// failed. Answers {username (trimmed), password (as typed)}; "连接" needs a user name
// and at least one password character.
OrvexDialog {
    id: dialog

    property string address
    property string initialUsername: "pi"

    readonly property bool canSubmit: username.text.trim().length > 0 && password.text.length > 0

    function submit() {
        if (canSubmit)
            OrvexModalRoute.close({ username: username.text.trim(), password: password.text })
    }

    objectName: "jetson-manual-ssh-dialog"
    maxWidth: 420

    OrvexPlainTextEditingController {
        id: username
        Component.onCompleted: text = dialog.initialUsername
    }
    OrvexPlainTextEditingController { id: password }

    title: Component { SetupDialogTitle { icon: 0xE10D; text: "手动连接" } }
    body: Component {
        Column {
            spacing: 12
            Text {
                width: parent.width
                text: "输入 " + dialog.address + " 的设备账号与密码。"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: OrvexTheme.palette.textSecondary
                font: OrvexTextStyles.style(13.5, Font.Normal, 0, 1.5).font
            }
            OrvexTextField {
                objectName: "jetson-manual-ssh-username"
                width: parent.width
                controller: username
                hintText: "用户名"
                autofocus: true
                enableSuggestions: false
                autocorrect: false
                maxLines: 1
                inputKey: "jetson-manual-ssh-username-input"
            }
            OrvexTextField {
                objectName: "jetson-manual-ssh-password"
                width: parent.width
                controller: password
                hintText: "密码"
                obscureText: true
                enableSuggestions: false
                autocorrect: false
                maxLines: 1
                inputKey: "jetson-manual-ssh-password-input"
                onSubmitted: text => dialog.submit()
            }
        }
    }
    actions: [
        OrvexDialogAction {
            objectName: "jetson-manual-ssh-cancel"
            label: "取消"
            role: OrvexActionRole.Secondary
            onPressed: () => OrvexModalRoute.close()
        },
        OrvexDialogAction {
            objectName: "jetson-manual-ssh-connect"
            label: "连接"
            role: OrvexActionRole.Primary
            onPressed: dialog.canSubmit ? () => dialog.submit() : null
        }
    ]
}
