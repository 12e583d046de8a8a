import QtQuick
import OrvexDeck

// The devices step: the robots one discovery run finds, each as a picture card; the one
// chosen is logged in to with the family's default login.
Flickable {
    id: step

    property bool isIOS: false
    property MobileDeviceSetupController setup: null

    readonly property var devices: setup ? setup.foundDevices : []

    objectName: "mobile-setup-device-step"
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
            title: "选择要连接的设备"
            hint: "OrvexDeck 会通过 UDP 在当前局域网中发现设备。"
        }
        Item {
            width: parent.width
            height: 12
        }
        MobileSetupScanningPanel {
            width: parent.width
            visible: step.devices.length === 0 && step.setup !== null && step.setup.discovering
            isIOS: step.isIOS
        }
        MobileSetupEmptyPanel {
            objectName: "mobile-setup-empty-devices"
            width: parent.width
            visible: step.devices.length === 0 && !(step.setup && step.setup.discovering)
            isIOS: step.isIOS
            icon: step.isIOS ? 0xE142 : 0xE1AE // radio : wifi
            message: "未发现设备"
            actionLabel: "重新扫描"
            onAction: () => step.setup.startDiscovery()
        }
        Repeater {
            model: step.devices
            delegate: MobileDiscoveredDeviceTile {
                required property var modelData
                required property int index
                objectName: "mobile-device-" + modelData.serial
                width: column.width
                isIOS: step.isIOS
                device: modelData
                selected: modelData.selected
                connecting: modelData.connecting
                onTap: () => step.setup.selectDevice(index)
            }
        }
        MobileSetupInlineButton {
            objectName: "mobile-setup-connect-device"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: step.setup !== null && step.setup.hasSelectedDevice && !step.setup.connectingDevice
                     && step.devices.length > 0
            isIOS: step.isIOS
            label: "连接设备"
            icon: 0xE45C // plug-zap
            onPressed: () => step.setup.connectDevice()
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
