import QtQuick
import OrvexDeck

// The running or last task's status: nothing when no task runs and none has a message;
// else a status block (running, finished, failed) with the stop button beside it while
// the task runs.
Item {
    id: feedback

    property bool running: false
    property string message
    property bool error: false
    property var onStop: null
    property string stopLabel: "停止"
    property bool showStop: true

    readonly property bool shown: running || message.length > 0

    objectName: "lerobot-task-feedback"
    visible: shown
    implicitHeight: shown ? Math.max(block.implicitHeight, stopButton.visible ? stopButton.implicitHeight : 0) : 0

    LeRobotStatusBlock {
        id: block
        objectName: "lerobot-task-feedback-block"
        width: parent.width - (stopButton.visible ? stopButton.width + 12 : 0)
        glyph: feedback.running ? 0xE145 : feedback.error ? 0xE077 : 0xE226
        title: feedback.running ? "任务运行中" : "任务状态"
        text: feedback.message.length > 0 ? feedback.message : "任务正在运行，请保持设备连接。"
        tone: feedback.running ? "neutral" : feedback.error ? "error" : "success"
    }
    LeRobotSecondaryActionButton {
        id: stopButton
        objectName: "lerobot-task-stop"
        visible: feedback.running && feedback.showStop
        anchors.right: parent.right
        anchors.verticalCenter: block.verticalCenter
        destructive: true
        icon: 0xE167
        label: feedback.stopLabel
        onPressed: feedback.onStop
    }
}
