import QtQuick
import OrvexDeck

// Where connecting a new device from the phone will start: until it can be done here,
// the page says so and leads back.
MobileAdaptivePage {
    id: page

    objectName: "mobile-device-setup-coming"
    title: "连接新设备"
    showBack: true
    largeTitle: false

    Column {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 10
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "在手机上连接新设备即将推出"
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: page.isIOS ? MobileTheme.ios.label : MobileTheme.material.scheme.onSurface
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "届时可在这里选择产品系列、让手机连上设备并登录。现在请在电脑上连接新设备。"
            font.pixelSize: 14
            color: page.isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.scheme.onSurfaceVariant
        }
    }
}
