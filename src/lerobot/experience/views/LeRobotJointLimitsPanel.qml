import QtQuick
import OrvexDeck

// The joint-limit sampling: the model it uses, its five settings (saved on every edit)
// and its button. Below 680 of width every field is full width, else the last four
// stand two by two. `limits`: the calibration step's jointLimits map.
Column {
    id: panel

    property var limits: ({})
    property var onText: null
    property var onNumber: null
    property var onSample: null

    readonly property bool _wide: width >= 680
    readonly property real _half: _wide ? (width - 12) / 2 : width

    objectName: "lerobot-joint-limits-panel"
    spacing: 12

    LeRobotStatusBlock {
        objectName: "lerobot-joint-limits-status"
        width: parent.width
        glyph: 0xE121
        title: "关节限位采样"
        text: panel.limits.text || ""
    }
    LeRobotProfileTextField {
        objectName: "lerobot-joint-limits-urdf"
        width: parent.width
        label: "自定义 URDF 路径（可选）"
        value: panel.limits.urdfPath || ""
        onValueEdited: text => panel.onText("urdfPath", text)
    }
    Flow {
        width: parent.width
        spacing: 12
        LeRobotProfileTextField {
            objectName: "lerobot-joint-limits-frame"
            width: panel._half
            label: "目标 Frame"
            value: panel.limits.targetFrame || ""
            onValueEdited: text => panel.onText("targetFrame", text)
        }
        LeRobotNumberField {
            objectName: "lerobot-joint-limits-fps"
            width: panel._half
            label: "控制频率 fps"
            number: panel.limits.fps ?? 0
            onNumberEdited: value => panel.onNumber("fps", value)
        }
        LeRobotNumberField {
            objectName: "lerobot-joint-limits-teleop-seconds"
            width: panel._half
            label: "采样时长 秒"
            number: panel.limits.teleopSeconds ?? 0
            onNumberEdited: value => panel.onNumber("teleopSeconds", value)
        }
        LeRobotNumberField {
            objectName: "lerobot-joint-limits-warmup-seconds"
            width: panel._half
            label: "预热时长 秒"
            number: panel.limits.warmupSeconds ?? 0
            onNumberEdited: value => panel.onNumber("warmupSeconds", value)
        }
    }
    LeRobotSecondaryActionButton {
        objectName: "lerobot-joint-limits-sample"
        label: "采样关节限位"
        onPressed: panel.limits.buttonEnabled ? panel.onSample : null
    }
}
