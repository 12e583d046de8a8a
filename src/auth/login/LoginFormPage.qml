import QtQuick
import OrvexDeck

// One mode of the sign-in form, top to bottom: title, social buttons and divider (login
// only), the fields with the message slot, options and the primary button, and the
// footer links. Each block replays its entrance when the mode appears.
Column {
    id: page

    required property OrvexLoginController login
    required property int mode
    property var onOffline: null

    readonly property bool loginMode: mode === AuthMode.Login
    readonly property bool registerMode: mode === AuthMode.Register
    readonly property string titleText: loginMode ? "登录" : registerMode ? "注册" : "重置密码"

    spacing: 22

    LoginEntrance {
        width: page.width
        height: title.implicitHeight
        delay: 100
        Text {
            id: title
            text: page.titleText
            color: OrvexTheme.colors.textPrimary
            font.pixelSize: 32
            font.bold: true
        }
    }

    LoginEntrance {
        visible: page.loginMode
        width: page.width
        height: 48
        delay: 200
        LoginOAuthButton {
            objectName: "login-wechat-button"
            width: page.width
            height: 48
            label: "使用微信登录"
            onTap: () => page.login.socialSignIn("wechat")
            symbol: Component {
                Text {
                    text: OrvexIcons.glyph(0xE116) // message-circle
                    font.family: OrvexIcons.family
                    font.pixelSize: 19
                    color: "#07C160"
                }
            }
        }
    }
    LoginEntrance {
        visible: page.loginMode
        width: page.width
        height: 48
        delay: 260
        LoginOAuthButton {
            objectName: "login-google-button"
            width: page.width
            height: 48
            label: "使用 Google 登录"
            onTap: () => page.login.socialSignIn("google")
            symbol: Component {
                Image {
                    width: 19
                    height: 19
                    sourceSize: Qt.size(38, 38)
                    source: "qrc:/OrvexDeck/assets/images/google_mark.svg"
                }
            }
        }
    }
    LoginEntrance {
        visible: page.loginMode
        width: page.width
        height: divider.height
        delay: 320
        Row {
            id: divider
            width: page.width
            height: 18
            spacing: 12
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: (divider.width - orWord.width - 24) / 2
                height: 1
                color: OrvexTheme.colors.border
            }
            Text {
                id: orWord
                anchors.verticalCenter: parent.verticalCenter
                text: "或"
                color: OrvexTheme.colors.textTertiary
                font.pixelSize: 12
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: (divider.width - orWord.width - 24) / 2
                height: 1
                color: OrvexTheme.colors.border
            }
        }
    }

    LoginEntrance {
        width: page.width
        height: fields.implicitHeight
        delay: 360
        Column {
            id: fields
            width: page.width
            spacing: 12

            // login
            LoginField {
                visible: page.loginMode
                objectName: page.loginMode ? "login-account-field" : ""
                width: parent.width
                login: page.login
                textKey: "account"
                hintText: "请输入邮箱或用户名"
            }
            // register
            LoginField {
                visible: page.registerMode
                objectName: page.registerMode ? "register-username-field" : ""
                width: parent.width
                login: page.login
                textKey: "registerUsername"
                hintText: "请输入用户名"
            }
            LoginField {
                visible: page.registerMode
                objectName: page.registerMode ? "register-email-field" : ""
                width: parent.width
                login: page.login
                textKey: "registerEmail"
                hintText: "请输入邮箱"
            }
            // password reset
            LoginField {
                visible: !page.loginMode && !page.registerMode
                objectName: visible ? "password-reset-email-field" : ""
                width: parent.width
                login: page.login
                textKey: "resetEmail"
                hintText: "请输入注册邮箱"
            }
            // The code row of register and password reset.
            Row {
                visible: !page.loginMode
                width: parent.width
                spacing: 10
                LoginField {
                    objectName: page.registerMode ? "register-code-field" : "password-reset-code-field"
                    width: parent.width - codeButton.width - parent.spacing
                    login: page.login
                    textKey: page.registerMode ? "registerCode" : "resetCode"
                    hintText: "邮箱验证码"
                }
                OrvexActionButton {
                    id: codeButton
                    objectName: page.registerMode ? "register-code-button" : "password-reset-code-button"
                    width: 78
                    height: 46
                    minHeight: 46
                    appearance: OrvexActionAppearance.Outlined
                    role: OrvexActionRole.Secondary
                    label: page.login.sendingCode ? "发送中" : "验证码"
                    busy: page.login.sendingCode
                    onPressed: () => page.login.sendCode()
                }
            }
            LoginField {
                visible: page.loginMode || page.registerMode
                objectName: visible ? "login-password-field" : ""
                width: parent.width
                login: page.login
                textKey: "password"
                password: true
                hintText: "请输入密码"
            }
            LoginField {
                visible: !page.loginMode && !page.registerMode
                objectName: visible ? "password-reset-password-field" : ""
                width: parent.width
                login: page.login
                textKey: "newPassword"
                password: true
                hintText: "请输入新密码"
            }

            OrvexStatusMessageArea {
                objectName: "auth-message-slot"
                width: parent.width
                height: 46
                maxLines: 2
                message: page.login.message.length > 0 ? page.login.message : null
                tone: page.login.messageIsSuccess ? OrvexToastTone.Success : OrvexToastTone.Error
            }

            Row {
                visible: page.loginMode
                width: parent.width
                spacing: 14
                OrvexCheckbox {
                    id: remember
                    objectName: "login-remember-checkbox"
                    anchors.verticalCenter: parent.verticalCenter
                    label: "记住我"
                    value: page.login.rememberMe
                    onChanged: value => page.login.rememberMe = value
                }
                OrvexCheckbox {
                    objectName: "login-keep-signed-in-checkbox"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - remember.width - forgot.width - 2 * parent.spacing
                    label: "保持登录"
                    value: page.login.keepSignedIn
                    onChanged: value => page.login.keepSignedIn = value
                }
                OrvexActionButton {
                    id: forgot
                    objectName: "forgot-password-button"
                    anchors.verticalCenter: parent.verticalCenter
                    role: OrvexActionRole.Secondary
                    appearance: OrvexActionAppearance.Plain
                    label: "忘记密码？"
                    onPressed: () => page.login.selectMode(AuthMode.PasswordReset)
                }
            }

            LoginPrimaryButton {
                objectName: "login-primary-button"
                width: parent.width
                text: page.titleText
                running: page.login.busy
                onSubmit: () => page.login.submitPrimary()
            }
        }
    }

    LoginEntrance {
        width: page.width
        height: footer.implicitHeight
        delay: 420
        Column {
            id: footer
            width: page.width
            spacing: 4
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 2
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: page.mode !== AuthMode.PasswordReset
                    text: page.loginMode ? "还没有账号？" : "已有账号？"
                    color: OrvexTheme.colors.textSecondary
                    font.pixelSize: 13
                }
                OrvexActionButton {
                    objectName: "login-secondary-button"
                    role: OrvexActionRole.Secondary
                    appearance: OrvexActionAppearance.Plain
                    foregroundColor: OrvexTheme.colors.accent
                    label: page.loginMode ? "注册" : "返回登录"
                    onPressed: () => page.login.selectMode(page.loginMode ? AuthMode.Register : AuthMode.Login)
                }
            }
            OrvexActionButton {
                objectName: "login-offline-button"
                anchors.horizontalCenter: parent.horizontalCenter
                role: OrvexActionRole.Secondary
                appearance: OrvexActionAppearance.Plain
                foregroundColor: OrvexTheme.colors.textTertiary
                label: "在离线状态下使用"
                onPressed: page.onOffline
            }
        }
    }
}
