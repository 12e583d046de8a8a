import QtQuick
import OrvexDeck

// The arm's controls over the workspace's arm controller, one scrolling column: the
// heading, the connection card, a card of five joint sliders and the gripper slider, and
// the simulator scene's reset. Sliders show the commanded pulses; the polled positions
// only change the readouts' angles. Everything is read again when the controller tells.
Flickable {
    id: controls

    property bool isIOS: false
    property BrevianController controller: null
    // Counts the controller's notifications: what is read through calls follows it.
    property int revision: 0

    readonly property bool connected: controller ? controller.connected : false
    readonly property string errorMessage: controller ? controller.errorMessage : ""

    objectName: "mobile-controls-arm"
    contentHeight: column.implicitHeight + 32
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Connections {
        target: controls.controller
        function onChanged() { controls.revision++ }
    }

    Column {
        id: column
        x: 16
        y: 16
        width: controls.width - 32
        spacing: 14

        MobileControlHeading {
            width: column.width
            isIOS: controls.isIOS
            title: "控制"
            line: "拖动滑块调整关节和夹爪。开始移动前请确认周围没有障碍物。"
        }
        MobileStatusSurface {
            objectName: "mobile-controls-arm-status"
            width: column.width
            isIOS: controls.isIOS
            icon: controls.connected ? 0xE226 : 0xE1AE // circle-check, wifi
            title: controls.connected ? "机械臂已连接" : "正在等待机械臂响应"
            body: controls.errorMessage.length > 0 ? controls.errorMessage : "控制指令会通过当前设备连接发送。"
            error: !controls.connected && controls.errorMessage.length > 0
        }
        MobileControlSurface {
            width: column.width
            isIOS: controls.isIOS
            Column {
                width: parent.width
                Repeater {
                    model: MobileBrevianControl.joints()
                    delegate: MobileBrevianSliderRow {
                        required property var modelData
                        width: parent.width
                        isIOS: controls.isIOS
                        key: modelData.key
                        label: modelData.label
                        pulse: controls.revision, MobileBrevianControl.pulseOf(controls.controller, modelData.joint)
                        readout: controls.revision, MobileBrevianControl.readoutOf(controls.controller, modelData.joint)
                        onMove: value => MobileBrevianControl.setJoint(controls.controller, modelData.joint, value)
                    }
                }
                MobileBrevianSliderRow {
                    width: parent.width
                    isIOS: controls.isIOS
                    key: "gripper"
                    label: "夹爪"
                    pulse: controls.revision, MobileBrevianControl.pulseOf(controls.controller, -1)
                    readout: controls.revision, MobileBrevianControl.readoutOf(controls.controller, -1)
                    onMove: value => MobileBrevianControl.setGripper(controls.controller, value)
                    lastRow: true
                }
            }
        }
        MobileControlButton {
            objectName: "mobile-controls-reset-world"
            width: column.width
            isIOS: controls.isIOS
            icon: 0xE145 // refresh-cw
            title: "复位仿真场景"
            subtitle: "仅对支持场景网关的 Brevian 生效"
            onTap: () => MobileBrevianControl.resetWorld(controls.controller)
        }
    }
}
