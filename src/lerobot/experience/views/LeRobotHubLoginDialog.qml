import QtQuick
import OrvexDeck

// The Hugging Face login: the token typed here is closed with the dialog (trimmed) and
// goes only to the login task; "安全登录" waits for a token that starts with hf_ and has
// 12 characters. The text is hidden unless the eye button shows it.
OrvexDialog {
    id: login

    property bool obscured: true
    readonly property string _token: tokenController.text.trim()
    readonly property bool _valid: _token.startsWith("hf_") && _token.length >= 12

    function _submit() {
        if (login._valid)
            OrvexModalRoute.close(login._token)
    }

    objectName: "lerobot-hf-login"
    maxWidth: 480
    titleText: "登录 Hugging Face"
    body: Component {
        Column {
            spacing: 12
            Text {
                width: parent.width
                text: "访问私有仓库或上传数据集、策略时需要。Token 只用于当前电脑上的 Hub 登录，OrvexDeck 不会写入用户数据库或任务日志。"
                font.pixelSize: 13
                color: OrvexTheme.palette.textSecondary
                wrapMode: Text.Wrap
            }
            Text {
                text: "Access Token（以 hf_ 开头）"
                font.pixelSize: 12
                color: OrvexTheme.palette.textSecondary
            }
            Row {
                width: parent.width
                spacing: 8
                OrvexTextField {
                    objectName: "lerobot-hf-token-field"
                    inputKey: "lerobot-hf-token-input"
                    width: parent.width - 44
                    obscureText: login.obscured
                    controller: tokenController
                    onSubmitted: () => login._submit()
                }
                OrvexIconButton {
                    objectName: "lerobot-hf-token-visibility"
                    icon: login.obscured ? 0xE0BA : 0xE0BB // eye / eye-off
                    tooltip: login.obscured ? "显示 Token" : "隐藏 Token"
                    onPressed: () => login.obscured = !login.obscured
                }
            }
            Text {
                width: parent.width
                text: "建议创建只包含所需仓库读写权限的细粒度 Token。"
                font.pixelSize: 12
                color: OrvexTheme.palette.textTertiary
                wrapMode: Text.Wrap
            }
        }
    }
    OrvexPlainTextEditingController {
        id: tokenController
    }
    actions: [
        OrvexDialogAction {
            objectName: "lerobot-hf-login-cancel"
            label: "取消"
            role: OrvexActionRole.Secondary
            onPressed: () => OrvexModalRoute.close()
        },
        OrvexDialogAction {
            objectName: "lerobot-hf-login-submit"
            label: "安全登录"
            role: OrvexActionRole.Primary
            onPressed: login._valid ? () => login._submit() : null
        }
    ]
    Component.onDestruction: tokenController.text = ""
}
