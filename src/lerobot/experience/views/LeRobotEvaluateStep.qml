import QtQuick
import OrvexDeck

// The evaluate step's settings: the episode to replay, the policy and where its runs
// are written, then replay and policy run. Every edit is saved at once; inputs are off
// while a task runs.
Column {
    id: step

    property var evaluate: null // LeRobotEvaluateStep
    property var task: null

    readonly property var view: evaluate ? evaluate.view : ({})
    readonly property var fields: view.fields ?? ({})
    readonly property bool busy: view.busy === true

    objectName: "lerobot-evaluate-step"
    spacing: 14

    Text {
        width: parent.width
        text: "运行策略"
        font.pixelSize: 18
        font.weight: Font.DemiBold
        color: OrvexTheme.palette.textPrimary
    }
    Text {
        width: parent.width
        text: "回放已采集的数据，或加载训练好的策略在设备上执行评估采集。"
        font.pixelSize: 13
        color: OrvexTheme.palette.textSecondary
        wrapMode: Text.Wrap
    }
    LeRobotMotionSafetyNotice {
        width: parent.width
    }
    Column {
        visible: (step.view.issue ?? "").length > 0
        width: parent.width
        spacing: 8
        LeRobotStatusBlock {
            objectName: "lerobot-evaluate-issue"
            width: parent.width
            title: "运行准备未完成"
            text: step.view.issue ?? ""
            tone: "warning"
        }
        LeRobotSecondaryActionButton {
            objectName: "lerobot-evaluate-step-repair"
            visible: (step.view.parameterIssue ?? "").length > 0
            label: "恢复运行设置"
            onPressed: step.busy ? null : () => step.evaluate.repairEvaluationDestination()
        }
    }
    Text {
        text: "回放第几条示范"
        font.pixelSize: 13
        color: OrvexTheme.palette.textSecondary
    }
    LeRobotNumberField {
        objectName: "lerobot-evaluate-replay-episode"
        width: 260
        enabled: !step.busy
        number: step.fields.replayEpisode ?? 1
        onNumberEdited: value => step.evaluate.setReplayEpisode(value)
    }
    Column {
        visible: (step.view.replayRangeIssue ?? "").length > 0
        width: parent.width
        spacing: 8
        LeRobotStatusBlock {
            width: parent.width
            title: "无法回放这条示范"
            text: step.view.replayRangeIssue ?? ""
            tone: "warning"
        }
        LeRobotSecondaryActionButton {
            objectName: "lerobot-evaluate-repair-replay"
            label: "选择可用示范"
            onPressed: step.busy ? null : () => step.evaluate.repairReplaySelection()
        }
    }
    Repeater {
        model: [{ key: "policyPath", label: "策略路径" }, { key: "evaluationRepoId", label: "运行结果项目 ID" },
                { key: "evaluationRoot", label: "运行结果保存目录（可选）" }]
        delegate: Column {
            required property var modelData
            width: step.width
            spacing: 6
            Text {
                text: modelData.label
                font.pixelSize: 13
                color: OrvexTheme.palette.textSecondary
            }
            LeRobotProfileTextField {
                objectName: "lerobot-evaluate-field-" + modelData.key
                width: parent.width
                enabled: !step.busy
                value: step.fields[modelData.key] ?? ""
                onValueEdited: text => step.evaluate.setText(modelData.key, text)
            }
        }
    }
    Row {
        spacing: 8
        LeRobotSecondaryActionButton {
            objectName: "lerobot-evaluate-replay"
            label: "回放数据集"
            onPressed: step.view.canReplay === true ? () => step.evaluate.replay() : null
        }
        LeRobotPrimaryActionButton {
            objectName: "lerobot-evaluate-run-policy"
            label: "运行策略"
            onPressed: step.view.canEvaluate === true ? () => step.evaluate.runPolicy() : null
        }
    }
    LeRobotTaskFeedback {
        width: parent.width
        running: step.busy
        message: step.view.status ?? ""
        error: step.view.error === true
        onStop: () => step.task.cancel()
    }
}
