import QtQuick
import OrvexDeck

// The train step's settings: after a failure its repair (memory or Hub), what the last
// run left, the policy, the device and the training length, the advanced settings, the
// Hub upload's status, then the start button, the task feedback and the log. Every edit
// is saved at once; inputs are off while a task runs.
Column {
    id: step

    property var train: null // LeRobotTrainStep
    property var task: null
    // The record step's settings after a failure reading the dataset on the Hub.
    property var onDatasetSettings: null

    readonly property var view: train ? train.view : ({})
    readonly property var fields: view.fields ?? ({})
    readonly property var memory: view.memory ?? ({})
    readonly property var hubRecovery: view.hubRecovery ?? ({})
    readonly property bool busy: view.busy === true
    readonly property var recovery: view.recovery ?? ({})

    function openLogin() {
        loginOpener.open(token => step.train.login(token))
    }

    readonly property LeRobotHubLoginOpener loginOpener: LeRobotHubLoginOpener {}

    objectName: "lerobot-train-step"
    spacing: 14

    Text {
        width: parent.width
        text: "训练策略"
        font.pixelSize: 18
        font.weight: Font.DemiBold
        color: OrvexTheme.palette.textPrimary
    }
    Text {
        width: parent.width
        text: "选择训练方式和时间档位。OrvexDeck 会使用检测到的最佳训练设备。"
        font.pixelSize: 13
        color: OrvexTheme.palette.textSecondary
        wrapMode: Text.Wrap
    }
    LeRobotTrainingMemoryRecoveryCard {
        objectName: "lerobot-training-parameters-memory-recovery-card"
        width: parent.width
        memory: step.memory
        busy: step.busy
        onReduce: () => step.train.reduceBatchAfterMemoryFailure()
        onSwitch: () => step.train.switchToActAfterMemoryFailure()
    }
    // Only a refused dataset is fixed in the record step's settings.
    LeRobotHubRecoveryCard {
        objectName: "lerobot-training-parameters-hub-recovery-card"
        width: parent.width
        visible: step.hubRecovery.title !== undefined
        recovery: step.hubRecovery
        busy: step.busy
        onLogin: () => step.openLogin()
        onPrimary: step.hubRecovery.kind === "repositoryAccess" ? step.onDatasetSettings : null
        primaryLabel: "检查数据集设置"
    }
    LeRobotTrainingRecoveryNotice {
        width: parent.width
        recovery: step.recovery
        busy: step.busy
        onRestart: step.view.canTrain === true ? () => step.train.restart() : null
    }
    Text {
        text: "策略类型"
        font.pixelSize: 13
        color: OrvexTheme.palette.textSecondary
    }
    OrvexSegmentedControl {
        objectName: "lerobot-train-policy"
        segments: (step.view.policies ?? []).map(p => ({ value: p.value, label: p.label, icon: 0 }))
        value: step.fields.policyType ?? ""
        onChanged: step.busy ? null : value => step.train.choosePolicy(value)
    }
    Text {
        text: "训练设备"
        font.pixelSize: 13
        color: OrvexTheme.palette.textSecondary
    }
    OrvexSegmentedControl {
        objectName: "lerobot-train-device-target"
        segments: (step.view.devices ?? []).map(d => ({ value: d.value, label: d.label, icon: 0 }))
        value: step.fields.deviceTarget ?? ""
        onChanged: step.busy ? null : value => step.train.chooseDevice(value)
    }
    LeRobotStatusBlock {
        objectName: "lerobot-train-step-device"
        width: parent.width
        title: step.view.issue ? "当前配置无法开始训练" : "实际训练设备：" + (step.view.deviceLabel ?? "")
        text: step.view.issue ? step.view.issue
              : (step.view.warning || "已检测到可用加速设备，训练时会自动使用该设备。")
                + "\n" + (step.view.guidance ? step.view.guidance.message : "")
        tone: step.view.issue ? "error" : step.view.warning ? "warning" : "success"
    }
    LeRobotSecondaryActionButton {
        objectName: "lerobot-train-restore-defaults"
        visible: (step.view.parameterIssue ?? "").length > 0
        label: "恢复推荐参数"
        onPressed: step.busy ? null : () => step.train.restoreRecommendedParameters()
    }
    LeRobotStatusBlock {
        width: parent.width
        title: step.view.smolVla === true ? "SmolVLA 高级训练" : "首次体验推荐 ACT"
        text: step.view.smolVla === true ? "SmolVLA 需要更强的 GPU 和更长准备时间。首次体验建议先完成一次 ACT 训练。"
              : "ACT 对 SO-ARM101 的模仿学习任务更直接，默认参数可以开始首轮训练。"
        tone: step.view.smolVla === true ? "warning" : "success"
    }
    Text {
        text: "训练档位"
        font.pixelSize: 14
        font.weight: Font.DemiBold
        color: OrvexTheme.palette.textPrimary
    }
    OrvexSegmentedControl {
        objectName: "lerobot-train-preset"
        width: parent.width
        expand: true
        segments: (step.view.presets ?? []).map(p => ({ value: p.value, label: p.label, icon: 0 }))
        value: step.view.preset ?? -1
        onChanged: step.busy ? null : value => step.train.choosePreset(value)
    }
    Text {
        width: parent.width
        text: ((step.view.presets ?? []).find(p => p.value === step.view.preset) ?? {}).detail ?? ""
        font.pixelSize: 12
        color: OrvexTheme.palette.textSecondary
        wrapMode: Text.Wrap
    }
    LeRobotAdvancedSettingsSection {
        width: parent.width
        title: "训练高级设置"
        description: "默认参数已按所选策略配置；需要调优或上传模型时再展开。"
        initiallyExpanded: step.view.advancedOpen === true

        Grid {
            width: parent.width
            columns: 2
            columnSpacing: 12
            rowSpacing: 10
            Repeater {
                model: [{ key: "trainingSteps", label: "训练步数" }, { key: "batchSize", label: "Batch Size" },
                        { key: "numWorkers", label: "数据加载线程" }, { key: "evalFrequency", label: "评估频率" },
                        { key: "saveFrequency", label: "保存频率" }, { key: "logFrequency", label: "日志频率" },
                        { key: "chunkSize", label: "Chunk Size" }, { key: "actionSteps", label: "Action Steps" }]
                delegate: Column {
                    required property var modelData
                    width: (step.width - 12) / 2
                    spacing: 6
                    Text {
                        text: modelData.label
                        font.pixelSize: 13
                        color: OrvexTheme.palette.textSecondary
                    }
                    LeRobotNumberField {
                        objectName: "lerobot-train-field-" + modelData.key
                        width: parent.width
                        enabled: !step.busy
                        number: step.fields[modelData.key] ?? 0
                        onNumberEdited: value => step.train.setNumber(modelData.key, value)
                    }
                }
            }
        }
        Repeater {
            model: [{ key: "outputDirectory", label: "输出目录", show: true },
                    { key: "smolVlaBaseModel", label: "SmolVLA 基座模型", show: step.view.smolVla === true },
                    { key: "learningRate", label: "学习率", show: true },
                    { key: "policyRepoId", label: "策略仓库 ID（上传时必填）", show: true }]
            delegate: Column {
                required property var modelData
                visible: modelData.show
                width: step.width
                spacing: 6
                Text {
                    text: modelData.label
                    font.pixelSize: 13
                    color: OrvexTheme.palette.textSecondary
                }
                LeRobotProfileTextField {
                    objectName: "lerobot-train-field-" + modelData.key
                    width: parent.width
                    enabled: !step.busy
                    value: step.fields[modelData.key] ?? ""
                    onValueEdited: text => step.train.setText(modelData.key, text)
                }
            }
        }
        OrvexCheckbox {
            objectName: "lerobot-train-wandb"
            enabled: !step.busy
            value: step.fields.wandbEnabled === true
            label: "启用 Weights & Biases（关闭时不需要外部可视化账号。）"
            onChanged: on => step.train.setFlag("wandbEnabled", on)
        }
        OrvexCheckbox {
            objectName: "lerobot-train-push-policy"
            enabled: !step.busy
            value: step.fields.pushPolicyToHub === true
            label: "上传训练后的策略（关闭时策略仅保存在本机。）"
            onChanged: on => step.train.setFlag("pushPolicyToHub", on)
        }
    }
    LeRobotHubStatusRow {
        objectName: "lerobot-train-step-hub-status"
        width: parent.width
        hub: step.view.hub ?? ({})
        busy: step.busy
        loginName: "lerobot-train-step-hf-login"
        onLogin: () => step.openLogin()
    }
    LeRobotPrimaryActionButton {
        objectName: "lerobot-train-step-start"
        label: step.view.startLabel ?? "开始训练"
        onPressed: step.view.canTrain === true ? () => step.train.start() : null
    }
    LeRobotTaskFeedback {
        width: parent.width
        running: step.busy
        message: step.view.status ?? ""
        error: step.view.error === true
        stopLabel: "停止"
        onStop: () => step.task.cancel()
    }
    ProductLogPanel {
        objectName: "lerobot-train-step-log"
        width: parent.width
        lines: step.task ? step.task.shownLog : []
    }
}
