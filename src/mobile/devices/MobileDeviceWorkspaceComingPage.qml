import QtQuick
import OrvexDeck

// Where a connected device's tools will be: until they can be used on the phone, the
// page says so. Going back keeps the device connected for the next visit; "断开连接"
// closes its session, and the products tab shows it as a saved device again.
MobileAdaptivePage {
    id: page

    property MobileDevicesController devices: null
    property string deviceKey

    objectName: "mobile-device-workspace-coming"
    title: "设备"
    showBack: true
    largeTitle: false
    trailing: Component {
        MobileHeaderAction {
            objectName: "mobile-workspace-disconnect"
            isIOS: page.isIOS
            icon: 0xE084 // circle-x
            label: "断开连接"
            onPressed: () => {
                if (page.devices)
                    page.devices.disconnectDevice(page.deviceKey)
                const navigator = MobileNavigation.nearest(page)
                if (navigator)
                    navigator.popPage()
            }
        }
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 10
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "设备已连接"
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: page.isIOS ? MobileTheme.ios.label : MobileTheme.material.scheme.onSurface
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "终端、文件、远程桌面、代码与智能体等工具即将在手机上推出。返回后设备保持连接。"
            font.pixelSize: 14
            color: page.isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.scheme.onSurfaceVariant
        }
    }
}
