import QtQuick
import OrvexDeck

// The training section: the run's status and progress, the memory and Hub repairs after
// a failure, whether the last run can be resumed, the training device with the way to
// usable parameters, and the way on to running the arm.
LeRobotWorkbenchPage {
    id: page

    property var train: null // LeRobotTrainStep
    property var task: null
    property var onDataset: null
    property var onRunArm: null
    // The train step's settings among the configuration's, plainly or after a failure.
    property var onParameters: null
    property var onParametersForRecovery: null
    // The record step's settings, which hold the dataset's Hub address, after a failure.
    property var onDatasetSettings: null

    readonly property var view: train ? train.view : ({})
    readonly property bool busy: view.busy === true
    readonly property var recovery: view.recovery ?? ({})
    readonly property var runCard: view.run ?? ({})
    readonly property var memory: view.memory ?? ({})
    readonly property var hubRecovery: view.hubRecovery ?? ({})
    readonly property bool _policyRepositoryFailure: hubRecovery.kind === "policyRepositoryMissing"
    readonly property var hub: view.hub ?? ({})
    readonly property bool resumable: recovery.status === "resumable"
    readonly property bool wide: width >= 760

    // The login dialog's token goes straight to the login.
    function openLogin() {
        loginOpener.open(token => page.train.login(token))
    }

    readonly property LeRobotHubLoginOpener loginOpener: LeRobotHubLoginOpener {}

    objectName: "lerobot-train-page"
    title: "训练"
    trailing: Component {
        LeRobotSecondaryActionButton {
            objectName: "lerobot-train-parameters"
            label: "训练参数"
            onPressed: page.busy ? null : page.onParameters
        }
    }

    Grid {
        width: Math.min(parent.width, 900)
        columns: page.wide ? 2 : 1
        columnSpacing: 20
        rowSpacing: 20
        Column {
            width: page.wide ? parent.width - 300 - 20 : parent.width
            spacing: 16

            LeRobotTaskFeedback {
                width: parent.width
                running: page.busy
                message: page.view.status ?? ""
                error: page.view.error === true
                onStop: () => page.task.cancel()
            }
            LeRobotWorkbenchCard {
                objectName: "lerobot-training-memory-recovery-card"
                visible: page.memory.title !== undefined
                width: parent.width
                LeRobotTrainingMemoryRecoveryCard {
                    width: parent.width
                    memory: page.memory
                    busy: page.busy
                    onReduce: () => page.train.reduceBatchAfterMemoryFailure()
                    onSwitch: () => page.train.switchToActAfterMemoryFailure()
                    onShowParameters: page.onParametersForRecovery
                }
            }
            // A missing policy repository is filled in the training parameters; any other
            // Hub failure is checked in the dataset's settings.
            LeRobotWorkbenchCard {
                objectName: "lerobot-train-hub-recovery-card"
                visible: page.hubRecovery.title !== undefined
                width: parent.width
                LeRobotHubRecoveryCard {
                    width: parent.width
                    recovery: page.hubRecovery
                    busy: page.busy
                    onLogin: () => page.openLogin()
                    onPrimary: page._policyRepositoryFailure ? page.onParametersForRecovery : page.onDatasetSettings
                    primaryLabel: page._policyRepositoryFailure ? "填写策略仓库 ID" : "检查数据集设置"
                }
            }
            LeRobotTrainingRecoveryNotice {
                width: parent.width
                recovery: page.recovery
                busy: page.busy
                onRestart: page.view.canTrain === true ? () => page.train.restart() : null
            }
            LeRobotStatusBlock {
                objectName: "lerobot-train-device"
                width: parent.width
                title: page.view.issue ? "当前配置无法开始训练" : "训练设备：" + (page.view.deviceLabel ?? "")
                text: page.view.issue ? page.view.issue
                      : (page.view.warning || "已检测到可用加速设备，训练任务会自动使用该设备。")
                        + "\n" + (page.view.guidance ? page.view.guidance.message : "")
                tone: page.view.issue ? "error" : page.view.warning ? "warning" : "success"
            }
            // The parameters' own problem first; else a long run that could start now.
            LeRobotSecondaryActionButton {
                objectName: "lerobot-train-device-action"
                readonly property bool restores: (page.view.parameterIssue ?? "").length > 0
                visible: restores || page.view.quickOffered === true
                label: restores ? "恢复推荐参数" : "切换为快速体验"
                onPressed: page.busy ? null
                           : restores ? () => page.train.restoreRecommendedParameters()
                           : () => page.train.switchToQuickExperience()
            }
            Column {
                visible: page.view.datasetConfigured !== true || page.view.datasetReady !== true
                width: parent.width
                spacing: 8
                LeRobotStatusBlock {
                    width: parent.width
                    title: page.view.datasetConfigured === true ? "训练数据尚未验证" : "训练数据未配置"
                    text: page.view.datasetConfigured === true
                          ? "请先完成一次采集，或在“数据集”页面验证已有数据。"
                          : "请先选择体验任务，并完成采集或导入示范数据后再启动训练。"
                    tone: "warning"
                }
                LeRobotSecondaryActionButton {
                    objectName: "lerobot-train-to-dataset"
                    label: "前往数据集"
                    onPressed: page.busy ? null : page.onDataset
                }
            }
            LeRobotHubStatusRow {
                objectName: "lerobot-train-hub-status"
                width: parent.width
                hub: page.hub
                busy: page.busy
                loginName: "lerobot-train-hf-login"
                onLogin: () => page.openLogin()
            }
            LeRobotWorkbenchCard {
                objectName: "lerobot-train-run-card"
                width: parent.width
                Column {
                    width: parent.width
                    spacing: 10
                    Text {
                        width: parent.width
                        text: page.runCard.title ?? ""
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        color: OrvexTheme.palette.textPrimary
                        elide: Text.ElideRight
                    }
                    Text {
                        width: parent.width
                        text: page.runCard.line ?? ""
                        font.pixelSize: 13
                        color: OrvexTheme.palette.textSecondary
                        wrapMode: Text.Wrap
                    }
                    Item {
                        width: parent.width
                        height: stepsText.implicitHeight
                        Text {
                            text: page.runCard.label ?? ""
                            font.pixelSize: 13
                            color: OrvexTheme.palette.textSecondary
                        }
                        Text {
                            id: stepsText
                            objectName: "lerobot-train-steps"
                            anchors.right: parent.right
                            text: page.runCard.steps ?? ""
                            font.family: "monospace"
                            font.pixelSize: 13
                            color: OrvexTheme.palette.textPrimary
                        }
                    }
                    OrvexProgressBar {
                        width: parent.width
                        value: page.runCard.fraction !== undefined && page.runCard.fraction !== null ? page.runCard.fraction
                               : page.busy ? null : 0
                        semanticLabel: page.runCard.label === "模型准备" ? "模型准备进度" : "训练进度"
                    }
                    Text {
                        visible: text.length > 0
                        width: parent.width
                        text: page.runCard.detail ?? ""
                        font.pixelSize: 12
                        color: OrvexTheme.palette.textSecondary
                        wrapMode: Text.Wrap
                    }
                }
            }
            LeRobotStatusBlock {
                width: parent.width
                title: "训练过程由 OrvexDeck 管理"
                text: "软件会读取当前项目中的示范数据，每 " + (page.view.saveFrequency ?? "")
                      + " 步保存一次可恢复进度，并在完成后自动选择可运行的训练结果。"
            }
            ProductLogPanel {
                objectName: "train-log"
                width: parent.width
                initiallyExpanded: page.view.error === true && page.task !== null && page.task.shownLog.length > 0
                lines: page.task ? page.task.shownLog : []
            }
        }
        Column {
            width: page.wide ? 300 : parent.width
            spacing: 16
            LeRobotWorkbenchCard {
                objectName: "lerobot-train-strategy-panel"
                width: parent.width
                Column {
                    width: parent.width
                    spacing: 10
                    Text {
                        text: "学习方式"
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: OrvexTheme.palette.textPrimary
                    }
                    LeRobotStatusBlock {
                        width: parent.width
                        title: page.view.smolVla === true ? "视觉语言策略（SmolVLA）" : "基础模仿（ACT）"
                        text: page.view.smolVla === true ? "可理解文字任务 · 需要高性能显卡" : "学习你的示范动作 · 适合首次体验"
                        tone: "success"
                    }
                }
            }
            LeRobotWorkbenchCard {
                objectName: "lerobot-train-parameters-panel"
                width: parent.width
                Column {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: [{ label: "训练方案", value: page.view.presetLabel ?? "" },
                                { label: "运行设备", value: page.view.deviceLabel ?? "" },
                                { label: "预计用时", value: page.view.guidance ? page.view.guidance.title : "" },
                                { label: "进度保存", value: "每 " + (page.view.saveFrequency ?? "") + " 步" },
                                { label: "保存位置", value: "本机工作区" }]
                        delegate: Item {
                            required property var modelData
                            width: parent.width
                            height: Math.max(rowLabel.implicitHeight, pill.height)
                            Text {
                                id: rowLabel
                                anchors.verticalCenter: parent.verticalCenter
                                text: modelData.label
                                font.pixelSize: 13
                                color: OrvexTheme.palette.textSecondary
                            }
                            Rectangle {
                                id: pill
                                anchors.right: parent.right
                                width: Math.min(190, pillText.implicitWidth + 14)
                                height: pillText.implicitHeight + 6
                                radius: 6
                                color: OrvexTheme.palette.fill
                                Text {
                                    id: pillText
                                    anchors.centerIn: parent
                                    width: Math.min(176, implicitWidth)
                                    text: modelData.value
                                    font.family: "monospace"
                                    font.pixelSize: 12
                                    color: OrvexTheme.palette.textPrimary
                                    maximumLineCount: 2
                                    wrapMode: Text.Wrap
                                    elide: Text.ElideRight
                                }
                            }
                        }
                    }
                }
            }
            Column {
                width: parent.width
                spacing: 8
                LeRobotPrimaryActionButton {
                    objectName: "lerobot-train-start"
                    width: parent.width
                    visible: page.busy || page.resumable || page.view.policyReady !== true
                    label: page.busy || !page.resumable ? (page.view.startLabel ?? "开始训练") : "继续上次训练"
                    onPressed: page.view.canTrain === true ? () => page.train.start() : null
                }
                LeRobotPrimaryActionButton {
                    objectName: "lerobot-train-to-run"
                    width: parent.width
                    visible: !page.busy && !page.resumable && page.view.policyReady === true
                    label: "下一步：运行机械臂"
                    onPressed: page.onRunArm
                }
                LeRobotSecondaryActionButton {
                    objectName: "lerobot-train-again"
                    width: parent.width
                    visible: !page.busy && !page.resumable && page.view.policyReady === true
                    label: "重新训练"
                    onPressed: page.view.canTrain === true ? () => page.train.start() : null
                }
                LeRobotSecondaryActionButton {
                    objectName: "lerobot-train-try-checkpoint"
                    width: parent.width
                    visible: !page.busy && page.resumable && page.view.policyReady === true
                    label: "试运行最近检查点"
                    onPressed: page.onRunArm
                }
            }
        }
    }
}
