import QtQuick
import OrvexDeck

// The dataset section: whether the project's demonstrations are verified, where they are
// kept, the verification, the upload to the Hub (after a login when needed) and the way
// on to training.
LeRobotWorkbenchPage {
    id: page

    property var dataset: null // LeRobotDatasetStep
    property var task: null
    property var onRecord: null
    property var onTrain: null
    // The dataset step among the workflow's settings (project id, task, Hub upload).
    property var onSettings: null
    // The record step's parameters, keeping the failure beside them (the Hub card's way on).
    property var onDatasetSettings: null

    readonly property var view: dataset ? dataset.view : ({})
    readonly property bool busy: view.busy === true

    function openLogin() {
        loginOpener.open(token => page.dataset.loginAndSync(token))
    }

    readonly property LeRobotHubLoginOpener loginOpener: LeRobotHubLoginOpener {}

    function openPreview() {
        const inputs = page.dataset.previewInputs()
        if (inputs.interpreter !== undefined)
            OrvexModalHost.showOrvexDialog(previewDialog, { properties: inputs })
    }

    Component {
        id: previewDialog
        LeRobotEpisodePreviewDialog {}
    }

    objectName: "lerobot-dataset-page"
    title: "数据集"
    trailing: Component {
        Row {
            spacing: 8
            LeRobotSecondaryActionButton {
                objectName: "lerobot-dataset-settings"
                label: "数据集设置"
                onPressed: page.busy ? null : page.onSettings
            }
            LeRobotSecondaryActionButton {
                objectName: "lerobot-dataset-verify-header"
                label: "验证已有数据"
                onPressed: page.busy || page.view.configured !== true ? null : () => page.dataset.verify()
            }
        }
    }

    LeRobotResponsiveWorkbenchSplit {
        objectName: "lerobot-dataset-split"
        width: Math.min(parent.width, 900)
        sideWidth: 280
        breakpoint: 760
        gap: 20
        sideFirst: true

        side: Column {
            objectName: "lerobot-dataset-side"
            spacing: 14
            LeRobotDatasetListCard {
                objectName: "lerobot-dataset-list-card"
                width: parent.width
                title: page.view.list ? page.view.list.title ?? "" : ""
                subtitle: page.view.list ? page.view.list.subtitle ?? "" : ""
                detail: page.view.list ? page.view.list.detail ?? "" : ""
                current: page.view.list ? page.view.list.current === true : false
            }
            LeRobotStatusBlock {
                width: parent.width
                glyph: 0xE0AD
                title: "数据来源"
                text: page.view.source ?? ""
            }
            LeRobotSecondaryActionButton {
                objectName: "lerobot-dataset-sync"
                visible: page.view.pushToHub === true && page.view.ready === true
                label: page.view.syncLabel ?? ""
                onPressed: page.busy ? null
                           : page.view.hubAuthenticated ? () => page.dataset.sync() : () => page.openLogin()
            }
        }

        main: Column {
            objectName: "lerobot-dataset-main"
            spacing: 16

            LeRobotTaskFeedback {
                width: parent.width
                running: page.busy
                message: page.view.statusText ?? ""
                error: page.view.error === true
                stopLabel: "停止"
                onStop: () => page.task.cancel()
            }
            LeRobotHubRecoveryCard {
                objectName: "lerobot-dataset-hub-recovery-card"
                width: parent.width
                visible: page.view.hubRecovery !== undefined && page.view.hubRecovery.title !== undefined
                recovery: page.view.hubRecovery ?? ({})
                busy: page.busy
                onLogin: () => page.openLogin()
                onPrimary: page.onDatasetSettings
                primaryLabel: "检查数据集设置"
            }
            Column {
                objectName: "lerobot-dataset-guidance"
                visible: page.view.guidance !== undefined
                width: parent.width
                spacing: 8
                LeRobotStatusBlock {
                    width: parent.width
                    glyph: 0xE0F4
                    title: page.view.guidance ? page.view.guidance.title ?? "" : ""
                    text: page.view.guidance ? page.view.guidance.text ?? "" : ""
                    tone: page.view.guidance ? page.view.guidance.tone ?? "neutral" : "neutral"
                }
                LeRobotSecondaryActionButton {
                    objectName: "lerobot-dataset-record-more"
                    visible: page.view.guidance !== undefined && page.view.guidance.moreLabel !== undefined
                    label: page.view.guidance ? page.view.guidance.moreLabel ?? "" : ""
                    onPressed: page.busy ? null : page.onRecord
                }
            }
            Column {
                visible: page.view.configured === true && page.view.ready !== true
                width: parent.width
                spacing: 8
                LeRobotStatusBlock {
                    objectName: "lerobot-dataset-status"
                    width: parent.width
                    glyph: 0xE1F5
                    title: page.view.status ? page.view.status.title ?? "" : ""
                    text: page.view.status ? page.view.status.text ?? "" : ""
                    tone: "warning"
                }
                LeRobotPrimaryActionButton {
                    objectName: "lerobot-dataset-to-record"
                    label: "前往采集"
                    onPressed: page.busy ? null : page.onRecord
                }
            }
            Column {
                objectName: "lerobot-dataset-replay-issue"
                visible: (page.view.replayIssue ?? "").length > 0
                width: parent.width
                spacing: 8
                LeRobotStatusBlock {
                    width: parent.width
                    glyph: 0xE1F5
                    title: "预览示范不可用"
                    text: page.view.replayIssue ?? ""
                    tone: "warning"
                }
                LeRobotSecondaryActionButton {
                    objectName: "lerobot-dataset-repair-replay"
                    label: "选择可用示范"
                    onPressed: page.busy ? null : () => page.dataset.repairReplaySelection()
                }
            }
            LeRobotWorkbenchCard {
                id: summaryCard
                objectName: "lerobot-dataset-summary"
                width: parent.width
                readonly property var summary: page.view.summary ?? ({})
                Column {
                    width: parent.width
                    spacing: 14
                    Flow {
                        width: parent.width
                        spacing: 10
                        Column {
                            width: Math.max(200, parent.width - summaryActions.width - 10)
                            spacing: 4
                            Text {
                                width: parent.width
                                text: summaryCard.summary.name ?? ""
                                font.pixelSize: 20
                                font.weight: Font.DemiBold
                                font.family: "monospace"
                                color: OrvexTheme.palette.textPrimary
                                elide: Text.ElideRight
                            }
                            Text {
                                width: parent.width
                                text: summaryCard.summary.taskName ?? ""
                                font.pixelSize: 13
                                color: OrvexTheme.palette.textSecondary
                                wrapMode: Text.Wrap
                            }
                        }
                        Row {
                            id: summaryActions
                            spacing: 8
                            LeRobotSecondaryActionButton {
                                objectName: "lerobot-dataset-summary-preview"
                                label: "预览示范"
                                onPressed: page.busy || page.view.canPreview !== true ? null : () => page.openPreview()
                            }
                            LeRobotPrimaryActionButton {
                                objectName: "lerobot-dataset-to-train"
                                label: "下一步：开始训练"
                                onPressed: page.busy || page.view.canTrain !== true ? null : page.onTrain
                            }
                        }
                    }
                    Flow {
                        objectName: "lerobot-dataset-metrics"
                        width: parent.width
                        spacing: 10
                        Repeater {
                            model: summaryCard.summary.metrics ?? []
                            delegate: LeRobotDatasetMetric {
                                required property var modelData
                                label: modelData.label
                                value: modelData.value
                            }
                        }
                    }
                }
            }
            LeRobotStatusBlock {
                objectName: "lerobot-dataset-unconfigured"
                visible: page.view.configured !== true
                width: parent.width
                glyph: 0xE1F5
                title: page.view.status ? page.view.status.title ?? "" : ""
                text: page.view.status ? page.view.status.text ?? "" : ""
                tone: "warning"
            }
            LeRobotWorkbenchCard {
                width: parent.width
                Column {
                    width: parent.width
                    spacing: 10
                    LeRobotStatusBlock {
                        width: parent.width
                        glyph: 0xE0F4
                        title: "检查与预览"
                        text: "检查数据是否完整，或预览指定示范中的相机画面与机械臂动作。"
                    }
                    Row {
                        spacing: 8
                        LeRobotSecondaryActionButton {
                            objectName: "lerobot-dataset-verify"
                            label: "验证已有数据"
                            onPressed: page.busy || page.view.configured !== true ? null : () => page.dataset.verify()
                        }
                        LeRobotSecondaryActionButton {
                            objectName: "lerobot-dataset-preview"
                            label: page.view.previewLabel ?? ""
                            onPressed: page.busy || page.view.canPreview !== true ? null : () => page.openPreview()
                        }
                    }
                }
            }
            LeRobotAdvancedSettingsSection {
                objectName: "lerobot-dataset-diagnostics"
                width: parent.width
                title: "高级诊断"
                description: "首次体验无需使用；仅在数据验证失败时展开。"
                Column {
                    width: parent.width
                    spacing: 8
                    LeRobotStatusBlock {
                        width: parent.width
                        glyph: 0xE0F4
                        title: "运行组件诊断"
                        text: "仅在数据读取或训练启动失败时查看内置组件信息。"
                    }
                    LeRobotSecondaryActionButton {
                        objectName: "lerobot-dataset-runtime-info"
                        label: "运行组件信息"
                        onPressed: page.busy ? null : () => page.dataset.showRuntimeInformation()
                    }
                }
            }
            ProductLogPanel {
                objectName: "dataset-log"
                width: parent.width
                initiallyExpanded: page.view.error === true && page.task !== null && page.task.shownLog.length > 0
                lines: page.task ? page.task.shownLog : []
            }
        }
    }
}
