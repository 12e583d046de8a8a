import QtQuick
import OrvexDeck

// The network step: the phone's Wi-Fi networks (after the first scan the user asks for),
// joining the chosen one, scanning again, and the notice line.
Flickable {
    id: step

    property bool isIOS: false
    property MobileDeviceSetupController setup: null

    readonly property var networks: setup ? setup.networks : []

    objectName: "mobile-setup-network-step"
    contentWidth: width
    contentHeight: column.implicitHeight + 40
    boundsBehavior: isIOS ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds

    Column {
        id: column
        x: 20
        y: 20
        width: step.width - 40
        spacing: 12
        MobileSetupStepIntro {
            width: parent.width
            isIOS: step.isIOS
            title: "选择设备所在的 Wi-Fi 网络"
            hint: step.isIOS ? "iOS 仅允许应用读取当前网络；如需切换网络，请打开系统 Wi-Fi 设置。"
                             : "ZQ- 开头的网络为设备热点，首次连接建议优先选择它。"
        }
        Item {
            width: parent.width
            height: 12
        }
        MobileSetupEmptyPanel {
            objectName: "mobile-setup-empty-networks"
            width: parent.width
            visible: step.networks.length === 0 && !(step.setup && step.setup.scanningWifi)
            isIOS: step.isIOS
            icon: 0xE1AE // wifi
            message: "还没有扫描网络"
            actionLabel: "扫描 Wi-Fi"
            onAction: () => step.setup.scanWifi()
            secondaryLabel: "打开系统设置"
            onSecondary: step.setup && step.setup.canOpenWifiSettings ? () => step.setup.openWifiSettings() : null
        }
        Repeater {
            model: step.networks.length === 0 && !(step.setup && step.setup.scanningWifi) ? [] : step.networks
            delegate: MobileWifiNetworkTile {
                required property var modelData
                required property int index
                objectName: "mobile-wifi-" + modelData.ssid
                width: column.width
                isIOS: step.isIOS
                network: modelData
                selected: modelData.selected
                onTap: () => step.setup.selectWifi(index)
            }
        }
        MobileSetupInlineButton {
            objectName: "mobile-setup-join"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: step.setup !== null && step.setup.joinableSsid.length > 0 && step.networks.length > 0
            isIOS: step.isIOS
            label: "连接 " + (step.setup ? step.setup.joinableSsid : "")
            icon: 0xE45C // plug-zap
            busy: step.setup !== null && step.setup.joiningWifi
            onPressed: () => step.setup.connectSelectedWifi()
        }
        MobileSetupInlineButton {
            objectName: "mobile-setup-rescan-wifi"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: step.networks.length > 0 || (step.setup !== null && step.setup.scanningWifi)
            isIOS: step.isIOS
            secondary: true
            label: "重新扫描"
            icon: 0xE145 // refresh-cw
            busy: step.setup !== null && step.setup.scanningWifi
            onPressed: () => step.setup.scanWifi()
        }
        MobileSetupNotice {
            width: parent.width
            visible: step.setup !== null && step.setup.notice.length > 0
            isIOS: step.isIOS
            message: step.setup ? step.setup.notice : ""
            isError: step.setup !== null && step.setup.noticeIsError
        }
    }
}
