import QtQuick
import OrvexDeck

// The phone's sign-in screen, drawn over the desktop's sign-in controller under the
// phone's rules: the login background dimmed, and centred on it one panel (at most 480
// wide, scrolling) with the brand, the mode control, the mode's form cross-faded by mode,
// the status line, the login options, the primary button and the footer actions. The iOS
// look puts the panel on glass (radius 28), the Android look on an elevated card.
Item {
    id: screen

    required property AccountSession appState
    property bool isIOS: false
    readonly property alias login: controller

    readonly property real fieldHeight: isIOS ? 50 : 56
    readonly property int fieldCount: controller.mode === AuthMode.Register ? 4
                                    : controller.mode === AuthMode.PasswordReset ? 3 : 2

    function selectMode(mode) {
        // The keyboard goes away with the old form.
        screen.forceActiveFocus()
        controller.selectMode(mode)
    }

    objectName: "mobile-auth"
    focus: true

    OrvexLoginController {
        id: controller
        appState: screen.appState
        phoneRules: true
    }

    Item {
        id: background
        objectName: "mobile-auth-background"
        anchors.fill: parent
        clip: true

        Rectangle {
            anchors.fill: parent
            color: "black"
        }
        Image {
            id: picture
            readonly property real coverScale: implicitWidth > 0 && implicitHeight > 0
                ? Math.max(background.width / implicitWidth, background.height / implicitHeight) : 1
            // Alignment -0.08 across: the overflow is shared 46 : 54 left to right.
            x: (background.width - width) * (1 - 0.08) / 2
            y: (background.height - height) / 2
            width: implicitWidth * coverScale
            height: implicitHeight * coverScale
            source: "qrc:/OrvexDeck/assets/images/login_background.webp"
            asynchronous: true
            cache: true
            smooth: true
        }
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.3)
        }
    }

    Flickable {
        id: scroller
        objectName: "mobile-auth-scroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, panelBox.y + panelBox.height + 24)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        // Dragging the content closes the keyboard.
        onMovementStarted: {
            Qt.inputMethod.hide()
            screen.forceActiveFocus()
        }

        Item {
            id: panelBox
            x: (scroller.width - width) / 2
            y: scroller.height > 760 ? 54 : 20
            width: Math.min(480, scroller.width - 40)
            height: panelLoader.height

            Loader {
                id: panelLoader
                width: parent.width
                sourceComponent: screen.isIOS ? glassPanel : cardPanel
            }
        }
    }

    Component {
        id: glassPanel
        MobileGlassSurface {
            objectName: "mobile-auth-panel"
            backdrop: background
            radius: 28
            padding: 24
            follows: scroller.contentY
            height: implicitHeight
            Loader {
                width: parent.width
                sourceComponent: panelContent
            }
        }
    }
    Component {
        id: cardPanel
        MobileCard {
            objectName: "mobile-auth-panel"
            radius: 24
            padding: 24
            height: implicitHeight
            Loader {
                width: parent.width
                sourceComponent: panelContent
            }
        }
    }

    Component {
        id: panelContent
        Column {
            spacing: 18

            Row {
                objectName: "mobile-auth-brand"
                spacing: 12
                OrvexLogoMark {
                    anchors.verticalCenter: parent.verticalCenter
                    size: 50
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "OrvexDeck"
                    font.pixelSize: 27
                    font.weight: Font.DemiBold
                    color: MobileTheme.brandText
                }
            }

            Item {
                width: parent.width
                height: 40

                MobileSegmentedControl {
                    objectName: "mobile-auth-mode"
                    visible: controller.mode !== AuthMode.PasswordReset
                    anchors.fill: parent
                    isIOS: screen.isIOS
                    labels: ["登录", "注册"]
                    currentIndex: controller.mode === AuthMode.Register ? 1 : 0
                    onSelect: index => screen.selectMode(index === 1 ? AuthMode.Register : AuthMode.Login)
                }
                Row {
                    visible: controller.mode === AuthMode.PasswordReset
                    anchors.fill: parent
                    spacing: 6
                    OrvexTapTarget {
                        objectName: "mobile-auth-reset-back"
                        width: 40
                        height: 40
                        semanticLabel: "返回登录"
                        onTap: () => screen.selectMode(AuthMode.Login)
                        Text {
                            width: 40
                            height: 40
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font.family: OrvexIcons.family
                            font.pixelSize: 22
                            text: OrvexIcons.glyph(0xE06E) // chevron-left
                            color: MobileTheme.brandText
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "重置密码"
                        font.pixelSize: 20
                        font.weight: Font.DemiBold
                        color: MobileTheme.brandText
                    }
                }
            }

            OrvexFadePageSwitcher {
                id: formFade
                objectName: "mobile-auth-form-fade"
                width: parent.width
                height: screen.fieldCount * screen.fieldHeight + (screen.fieldCount - 1) * 12
                pageKey: controller.mode
                duration: 250
                page: Component {
                    MobileAuthForm {
                        width: formFade.width
                        isIOS: screen.isIOS
                        login: controller
                        mode: controller.mode
                    }
                }
            }

            // The message's height at the status line's width: a long one (the cause and
            // the advice) wraps onto as many lines as it needs instead of being cut.
            Text {
                id: statusMeasure
                visible: false
                width: parent.width
                wrapMode: Text.Wrap
                font.pixelSize: 13
                text: controller.message
            }

            OrvexFadePageSwitcher {
                objectName: "mobile-auth-status"
                width: parent.width
                height: Math.max(42, Math.ceil(statusMeasure.implicitHeight) + 8)
                pageKey: controller.message
                duration: 140
                // Each text keeps what it showed while the next one fades in over it.
                page: Component {
                    Text {
                        property bool success: false
                        objectName: "mobile-auth-status-text"
                        width: parent ? parent.width : 0
                        height: Math.max(42, Math.ceil(implicitHeight) + 8)
                        verticalAlignment: Text.AlignVCenter
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        color: success ? MobileTheme.successText
                             : screen.isIOS ? MobileTheme.ios.systemRed : MobileTheme.material.scheme.error
                        Component.onCompleted: {
                            text = controller.message
                            success = controller.messageIsSuccess
                        }
                    }
                }
            }

            Column {
                visible: controller.mode === AuthMode.Login
                width: parent.width
                MobileSwitchRow {
                    objectName: "mobile-auth-remember"
                    width: parent.width
                    isIOS: screen.isIOS
                    label: "记住账号和密码"
                    checked: controller.rememberMe
                    onToggle: on => controller.rememberMe = on
                }
                MobileSwitchRow {
                    objectName: "mobile-auth-keep-signed-in"
                    width: parent.width
                    isIOS: screen.isIOS
                    label: "保持登录状态"
                    checked: controller.keepSignedIn
                    onToggle: on => controller.keepSignedIn = on
                }
            }

            MobileFilledButton {
                objectName: "mobile-auth-primary"
                width: parent.width
                isIOS: screen.isIOS
                label: controller.busy ? "处理中…"
                     : controller.mode === AuthMode.Register ? "注册"
                     : controller.mode === AuthMode.PasswordReset ? "重置密码" : "登录"
                onPressed: controller.busy ? null : () => controller.submitPrimary()
            }

            Row {
                objectName: "mobile-auth-footer"
                width: parent.width
                readonly property bool single: controller.mode === AuthMode.PasswordReset
                MobileTextButton {
                    objectName: controller.mode === AuthMode.Register ? "mobile-auth-back-to-login" : "mobile-auth-forgot"
                    visible: !parent.single
                    width: parent.single ? 0 : parent.width / 2
                    isIOS: screen.isIOS
                    label: controller.mode === AuthMode.Register ? "返回登录" : "忘记密码"
                    onPressed: () => screen.selectMode(controller.mode === AuthMode.Register ? AuthMode.Login
                                                                                             : AuthMode.PasswordReset)
                }
                MobileTextButton {
                    objectName: "mobile-auth-offline"
                    width: parent.single ? parent.width : parent.width / 2
                    isIOS: screen.isIOS
                    label: "在离线状态下使用"
                    onPressed: () => screen.appState.continueOffline()
                }
            }
        }
    }
}
