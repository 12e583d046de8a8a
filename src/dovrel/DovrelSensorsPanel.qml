import QtQuick
import OrvexDeck

// The humanoid's "传感器与拓展": its two movement functions beside the camera, and where
// the robot keeps its own sensor examples.
DovrelFunctionPanel {
    objectName: "dovrel-sensors-panel"
    title: "传感器与拓展"
    functions: [
        { name: "hurdles", icon: 0xE3B9, description: "自动跨越前方障碍" },
        { name: "stairway", icon: 0xE06A, description: "识别并上下台阶" },
    ]
    note: "更多传感器实验（超声波、温度、光敏、触摸等）位于机器人端 Extend/sensor_course，可在 SSH 终端运行示例。"
}
