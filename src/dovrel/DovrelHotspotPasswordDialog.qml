import QtQuick
import OrvexDeck

// Shows and changes the hotspot password a Wi-Fi switch writes for a robot that has none
// of its own. The field is masked until its eye button is pressed; "保存" stays disabled,
// with the reason under the field, while the hotspot could not use the text. Closes with
// the new password or with none.
OrvexDialog {
    id: dialog

    property DovrelSystemController system: null
    property bool revealed: false
    readonly property string problem: system !== null ? system.hotspotPasswordProblem(secret.text) : ""
    readonly property bool ready: system !== null && system.hotspotPasswordRead

    objectName: "dovrel-hotspot-dialog"
    maxWidth: 440

    OrvexPlainTextEditingController { id: secret }

    // The stored value fills the field once the keychain has answered.
    function fill() {
        if (ready && secret.text.length === 0)
            secret.text = system.hotspotPassword
    }
    onReadyChanged: fill()
    Component.onCompleted: {
        if (system !== null)
            system.readHotspotPassword()
        fill()
    }

    title: Component {
        Row {
            spacing: 10
            OrvexDialogTitleIcon { icon: 0xE10B }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "热点密码"
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: OrvexTheme.palette.textPrimary
            }
        }
    }

    body: Component {
        Column {
            spacing: 12
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: "机器人还没有自己的热点密码时，切换到热点模式或连接 Wi-Fi 会写入这个密码；机器人已有的热点密码保持不变。"
                font.pixelSize: 13
                lineHeight: 1.4
                color: OrvexTheme.palette.textSecondary
            }
            OrvexTextField {
                width: parent.width
                controller: secret
                hintText: dialog.ready ? "热点密码（8–63 个字符）" : "正在读取…"
                inputKey: "dovrel-hotspot-password-input"
                obscureText: !dialog.revealed
                enableSuggestions: false
                autocorrect: false
                maxLines: 1
                prefix: Component {
                    Text {
                        text: OrvexIcons.glyph(0xE10B)
                        font.family: OrvexIcons.family
                        font.pixelSize: 15
                        color: OrvexTheme.palette.textTertiary
                    }
                }
                suffix: Component {
                    OrvexIconButton {
                        objectName: "dovrel-hotspot-password-eye"
                        size: 28
                        iconSize: 17
                        icon: dialog.revealed ? 0xE0BB : 0xE0BA
                        tooltip: dialog.revealed ? "隐藏密码" : "显示密码"
                        onPressed: () => dialog.revealed = !dialog.revealed
                    }
                }
            }
            Text {
                objectName: "dovrel-hotspot-password-problem"
                width: parent.width
                visible: secret.text.length > 0 && dialog.problem.length > 0
                wrapMode: Text.Wrap
                text: dialog.problem
                font.pixelSize: 12
                color: OrvexTheme.palette.danger
            }
        }
    }

    actions: [
        OrvexDialogAction {
            objectName: "dovrel-hotspot-cancel"
            label: "取消"
            role: OrvexActionRole.Secondary
            onPressed: () => OrvexModalRoute.close()
        },
        OrvexDialogAction {
            objectName: "dovrel-hotspot-confirm"
            label: "保存"
            role: OrvexActionRole.Primary
            onPressed: dialog.ready && dialog.problem.length === 0 ? () => OrvexModalRoute.close(secret.text) : null
        }
    ]
}
