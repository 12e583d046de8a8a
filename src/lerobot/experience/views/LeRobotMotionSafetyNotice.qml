import QtQuick
import OrvexDeck

// How to stop a command that moves the follower at once.
LeRobotStatusBlock {
    objectName: "lerobot-motion-safety-notice"
    glyph: 0xE193
    tone: "warning"
    title: "运行中如何立即停止"
    text: "点击当前页面的停止按钮。若设备没有响应，立即断开从臂电源，并在重新启动前检查碰撞和线缆。"
}
