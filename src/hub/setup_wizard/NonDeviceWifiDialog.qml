import QtQuick
import OrvexDeck

// Asks before moving on over a network that is not a robot's hotspot: true goes on.
OrvexDialog {
    objectName: "jetson-non-device-wifi-dialog"
    maxWidth: 420
    title: Component { SetupDialogTitle { icon: 0xE1AE; text: "确认网络模式" } }
    body: Component {
        Text {
            text: "您当前连接的非设备Wi-Fi，请确保设备处于STA模式。首次使用请连接以ZQ-开头的设备Wi-Fi。"
            wrapMode: Text.Wrap
            color: OrvexTheme.palette.textSecondary
            font: OrvexTextStyles.style(13.5, Font.Normal, 0, 1.5).font
        }
    }
    actions: [
        OrvexDialogAction {
            objectName: "jetson-non-device-wifi-reselect"
            label: "重新选择"
            role: OrvexActionRole.Secondary
            onPressed: () => OrvexModalRoute.close(false)
        },
        OrvexDialogAction {
            objectName: "jetson-non-device-wifi-continue"
            label: "继续"
            role: OrvexActionRole.Primary
            onPressed: () => OrvexModalRoute.close(true)
        }
    ]
}
