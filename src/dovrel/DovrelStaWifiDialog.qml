import QtQuick
import OrvexDeck

// Asks for the Wi-Fi network the robot should join: closes with {ssid, password} (the
// name trimmed, the password as typed) or with none. "切换" stays disabled unless WPA can
// take the pair: otherwise the robot would drop off Wi-Fi.
OrvexDialog {
    id: dialog

    property DovrelSystemController system: null
    readonly property bool valid: system !== null && system.staInputAcceptable(ssid.text, secret.text)

    objectName: "dovrel-sta-dialog"
    maxWidth: 440

    OrvexPlainTextEditingController { id: ssid }
    OrvexPlainTextEditingController { id: secret }

    title: Component {
        Row {
            spacing: 10
            OrvexDialogTitleIcon { icon: 0xE5AE }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "连接 Wi-Fi"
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
                text: "机器人将切换到 STA 模式并连接该网络。请保持电脑与机器人通过网线连接，避免切换后失联。"
                font.pixelSize: 13
                lineHeight: 1.4
                color: OrvexTheme.palette.textSecondary
            }
            OrvexTextField {
                width: parent.width
                controller: ssid
                hintText: "Wi-Fi 名称（SSID）"
                inputKey: "dovrel-sta-ssid"
                maxLines: 1
                prefix: Component {
                    Text {
                        text: OrvexIcons.glyph(0xE5AE)
                        font.family: OrvexIcons.family
                        font.pixelSize: 15
                        color: OrvexTheme.palette.textTertiary
                    }
                }
            }
            OrvexTextField {
                width: parent.width
                controller: secret
                hintText: "密码（至少 8 位）"
                inputKey: "dovrel-sta-password"
                obscureText: true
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
            }
        }
    }

    actions: [
        OrvexDialogAction {
            objectName: "dovrel-sta-cancel"
            label: "取消"
            role: OrvexActionRole.Secondary
            onPressed: () => OrvexModalRoute.close()
        },
        OrvexDialogAction {
            objectName: "dovrel-sta-confirm"
            label: "切换"
            role: OrvexActionRole.Primary
            onPressed: dialog.valid ? () => OrvexModalRoute.close({ ssid: ssid.text.trim(), password: secret.text }) : null
        }
    ]
}
