import QtQuick
import OrvexDeck

// The phone's password page: asks the account service to e-mail a code to the account's
// address, then sends the code with the new password typed twice. The code button waits
// 60 seconds after a sent request; a success closes the page with the new password,
// which goes nowhere else than to the account page. Requests and checks are the account
// window controller's under the phone's rules.
MobileAdaptivePage {
    id: screen

    property AccountSession appState: null
    property string email

    readonly property alias account: controller
    readonly property alias countdown: codeCountdown
    readonly property bool busy: controller.sendingCode || controller.dialogSaving

    objectName: "mobile-password-screen"
    title: "修改密码"
    showBack: true
    largeTitle: false

    AccountWindowController {
        id: controller
        phoneRules: true
        appState: screen.appState
        givenEmail: screen.email
        onPasswordCodeSent: codeCountdown.start()
        onDialogFinished: changed => {
            const navigator = MobileNavigation.nearest(screen)
            if (changed && navigator)
                navigator.popPage(form.password)
        }
    }
    MobileCodeCountdown {
        id: codeCountdown
        objectName: "mobile-account-code-countdown"
    }
    QtObject {
        id: form
        property string code
        property string password
        property string confirmation
    }

    function sendCode() {
        if (controller.sendingCode || codeCountdown.seconds >= 1)
            return
        controller.sendPasswordCode()
    }
    function submit() { controller.changePassword(form.code, form.password, form.confirmation) }

    Flickable {
        id: scroller
        objectName: "mobile-password-content"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 40
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        onMovementStarted: Qt.inputMethod.hide()

        Column {
            id: column
            x: 20
            y: 20
            width: scroller.width - 40
            spacing: 16

            Text {
                text: "修改密码"
                font.pixelSize: 24
                font.weight: Font.Bold
                color: screen.isIOS ? MobileTheme.ios.label : MobileTheme.material.scheme.onSurface
            }
            Text {
                width: parent.width
                text: "验证码会发送到 " + screen.email + "。修改后，下次登录请使用新密码。"
                wrapMode: Text.Wrap
                font.pixelSize: 14
                lineHeight: 1.4
                color: screen.isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.scheme.onSurfaceVariant
            }
            Row {
                width: parent.width
                spacing: 10
                MobileTextField {
                    objectName: "mobile-account-6 位验证码-field"
                    width: parent.width - codeButton.width - parent.spacing
                    isIOS: screen.isIOS
                    owner: form
                    textKey: "code"
                    label: "6 位验证码"
                    icon: 0xE10F // mail
                    inputHints: Qt.ImhDigitsOnly
                }
                MobileTonalButton {
                    id: codeButton
                    objectName: "mobile-account-send-code"
                    isIOS: screen.isIOS
                    implicitWidth: Math.max(110, implicitHeight)
                    label: codeCountdown.label
                    onPressed: screen.busy || codeCountdown.running ? null : () => screen.sendCode()
                }
            }
            MobileTextField {
                objectName: "mobile-account-新密码-field"
                width: parent.width
                isIOS: screen.isIOS
                owner: form
                textKey: "password"
                label: "新密码"
                icon: 0xE10B // lock
                obscureText: true
            }
            MobileTextField {
                objectName: "mobile-account-再次输入新密码-field"
                width: parent.width
                isIOS: screen.isIOS
                owner: form
                textKey: "confirmation"
                label: "再次输入新密码"
                icon: 0xE10B // lock
                obscureText: true
            }
            Text {
                objectName: "mobile-account-password-error"
                width: parent.width
                visible: controller.dialogError.length > 0
                text: controller.dialogError
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: screen.isIOS ? MobileTheme.ios.systemRed : MobileTheme.material.scheme.error
            }
            MobileFilledButton {
                objectName: "mobile-account-save-password"
                width: parent.width
                isIOS: screen.isIOS
                label: controller.dialogSaving ? "正在保存…" : "保存新密码"
                onPressed: screen.busy ? null : () => screen.submit()
            }
        }
    }
}
