import QtQuick
import OrvexDeck

// The step view of a task started from the step: the recovery card, what must be done
// first, the readiness, the buttons (primary, secondary, the prompt's answers), the
// step's own views (`extra`), the task feedback with its stop button and the log.
// `view`: LeRobotCommandStepView as a map; an absent action disables its button.
LeRobotStepCanvas {
    id: step

    property var view: ({})
    property var recovery: ({})
    property var logLines: []
    property var onPrimary: null
    property var onSecondary: null
    property var onPrompt: null
    property var onSecondPrompt: null
    property var onStop: null
    property alias extra: extraColumn.data

    readonly property bool busy: view.busy === true
    readonly property bool ready: view.ready === true
    readonly property bool _hasRecovery: recovery !== undefined && recovery !== null && recovery.title !== undefined

    title: view.title || ""
    subtitle: view.subtitle || ""

    LeRobotStatusBlock {
        objectName: step._hasRecovery ? step.recovery.key : "lerobot-command-step-recovery"
        visible: step._hasRecovery
        width: parent.width
        glyph: 0xE077
        tone: "error"
        title: step._hasRecovery ? step.recovery.title : ""
        text: step._hasRecovery ? step.recovery.message : ""
    }
    LeRobotStatusBlock {
        objectName: "lerobot-command-step-attention"
        visible: typeof step.view.attention === "string" && step.view.attention.length > 0
        width: parent.width
        glyph: 0xE077
        tone: "error"
        title: "需要处理"
        text: step.view.attention || ""
    }
    LeRobotStatusBlock {
        objectName: "lerobot-command-step-readiness"
        width: parent.width
        glyph: step.busy ? 0xE145 : 0xE226
        tone: step.ready ? "neutral" : "warning"
        title: step.view.statusTitle || step.title
        text: step.ready ? "准备就绪。执行过程中请保持机械臂供电和 USB 连接稳定。"
                         : "请先完成端口连接，确保主臂与从臂使用不同串口。"
    }
    Flow {
        width: parent.width
        spacing: 10
        LeRobotPrimaryActionButton {
            objectName: "lerobot-command-step-primary"
            label: step.view.primaryLabel || ""
            onPressed: step.ready && step.view.primaryEnabled && !step.busy ? step.onPrimary : null
        }
        LeRobotSecondaryActionButton {
            objectName: "lerobot-command-step-secondary"
            visible: typeof step.view.secondaryLabel === "string"
            label: step.view.secondaryLabel || ""
            onPressed: step.ready && step.view.secondaryEnabled && !step.busy ? step.onSecondary : null
        }
        LeRobotSecondaryActionButton {
            objectName: "lerobot-command-step-prompt"
            visible: step.onPrompt !== null && typeof step.view.promptLabel === "string"
            label: step.view.promptLabel || "发送继续"
            onPressed: step.view.promptEnabled ? step.onPrompt : null
        }
        LeRobotSecondaryActionButton {
            objectName: "lerobot-command-step-second-prompt"
            visible: step.onSecondPrompt !== null && typeof step.view.secondPromptLabel === "string"
            label: step.view.secondPromptLabel || "重新输入"
            onPressed: step.onSecondPrompt
        }
    }
    Column {
        id: extraColumn
        width: parent.width
        spacing: 12
    }
    LeRobotTaskFeedback {
        width: parent.width
        running: step.busy
        message: step.view.taskMessage || ""
        error: step.view.error === true
        onStop: step.onStop
    }
    ProductLogPanel {
        objectName: "lerobot-command-step-log"
        width: parent.width
        lines: step.logLines
    }
}
