import QtQuick
import OrvexDeck

// What the last training left: a run stopped before its first checkpoint cannot be
// resumed; a run with a checkpoint continues where it stopped, or starts over with
// "重新开始新的训练". Nothing while a task runs or when there is nothing to recover.
Column {
    id: notice

    // {status: "none" | "incomplete" | "resumable", step}
    property var recovery: ({})
    property bool busy: false
    // "重新开始新的训练"; none while training cannot start.
    property var onRestart: null

    readonly property string _status: recovery ? recovery.status ?? "none" : "none"

    visible: !busy && (_status === "incomplete" || _status === "resumable")
    spacing: 6

    LeRobotStatusBlock {
        objectName: "lerobot-training-recovery-incomplete"
        visible: notice._status === "incomplete"
        width: parent.width
        glyph: 0xE1F5
        title: "上次训练尚未生成保存点"
        text: "训练在第一个检查点保存前停止，无法安全恢复。重新开始会创建新任务，不会覆盖上次留下的文件。"
        tone: "warning"
    }
    LeRobotStatusBlock {
        objectName: "lerobot-training-recovery-resumable"
        visible: notice._status === "resumable"
        width: parent.width
        glyph: 0xE1F5
        title: "可以继续上次训练"
        text: (notice.recovery.step ? "上次训练已保存到第 " + notice.recovery.step + " 步。" : "最近的训练进度已经安全保存。")
              + " 继续后会恢复模型、优化器和训练步数，不需要从头开始。"
        tone: "warning"
    }
    LeRobotLinkButton {
        objectName: "lerobot-training-restart"
        visible: notice._status === "resumable" && typeof notice.onRestart === "function"
        label: "重新开始新的训练"
        onPressed: notice.onRestart
    }
}
