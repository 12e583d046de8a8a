import QtQuick
import OrvexDeck

// The humanoid's "设置": servo calibration. Power the servos down to pose the robot by
// hand, read back the positions and the stored deviations, save the deviations on the
// robot. One operation at a time; the panel only shows values, it changes none.
WorkbenchPanel {
    id: panel

    property DovrelController controller: null
    readonly property DovrelServoCalibration calibration: servos

    objectName: "dovrel-settings-panel"
    title: "设置"

    DovrelServoCalibration {
        id: servos
        controller: panel.controller
    }

    DovrelScrollColumn {
        id: column
        anchors.fill: parent
        spacing: 12

        WorkbenchSectionHeader {
            width: column.width
            title: "舵机标定"
        }
        WorkbenchGroupedList {
            objectName: "dovrel-settings-operations"
            width: column.width
            Repeater {
                model: [
                    { operation: DovrelServoCalibration.PowerDown, key: "power-down", title: "舵机掉电",
                      subtitle: "断电后可手动将机器人摆到中位", icon: 0xE140, button: "执行", primary: false },
                    { operation: DovrelServoCalibration.ReadPulses, key: "read-pulses", title: "回读姿态",
                      subtitle: "读取 16 个舵机的当前位置", icon: 0xE14B, button: "读取", primary: false },
                    { operation: DovrelServoCalibration.ReadDeviations, key: "read-deviations", title: "读取偏差",
                      subtitle: "读取已保存的标定偏差", icon: 0xE29A, button: "读取", primary: false },
                    { operation: DovrelServoCalibration.SaveDeviations, key: "save-deviations", title: "保存偏差",
                      subtitle: "将当前偏差写入机器人", icon: 0xE14D, button: "保存", primary: true },
                ]
                delegate: WorkbenchListRow {
                    id: operationRow
                    required property var modelData
                    objectName: "dovrel-settings-row-" + modelData.key
                    width: parent ? parent.width : 0
                    icon: modelData.icon
                    title: modelData.title
                    subtitle: modelData.subtitle
                    trailing: Component {
                        WorkbenchPillButton {
                            objectName: "dovrel-settings-" + operationRow.modelData.key
                            label: operationRow.modelData.button
                            variant: operationRow.modelData.primary ? WorkbenchPillVariant.Primary
                                                                    : WorkbenchPillVariant.Neutral
                            busy: servos.busy
                            onPressed: () => servos.run(operationRow.modelData.operation)
                        }
                    }
                }
            }
        }

        WorkbenchSectionHeader {
            visible: servos.hasPulses
            width: column.width
            title: "舵机当前位置"
        }
        DovrelServoGrid {
            objectName: "dovrel-servo-pulses"
            visible: servos.hasPulses
            width: column.width
            values: servos.pulses
        }

        WorkbenchSectionHeader {
            visible: servos.hasDeviations
            width: column.width
            title: "舵机偏差"
        }
        DovrelServoGrid {
            objectName: "dovrel-servo-deviations"
            visible: servos.hasDeviations
            width: column.width
            values: servos.deviations
        }

        Text {
            objectName: "dovrel-settings-message"
            visible: text.length > 0
            width: column.width
            wrapMode: Text.Wrap
            text: servos.message
            font.pixelSize: 12
            color: OrvexTheme.palette.textSecondary
        }
    }
}
